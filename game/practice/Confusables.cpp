// Reading and checking the look-alike and sound-alike letter groups.
#include "game/practice/Confusables.h"

#include <nlohmann/json.hpp>

#include "engine/Resources.h"

namespace practice {

namespace {

// Turns JSON lists of letter groups into maps from a letter's id to the ids paired with it, and
// answers lookups on them. Load fetches the text and Parse checks it against the catalogue's
// letters, filling a local object that replaces the caller's once both lists have passed. The
// look-alike pairs and the same-sound pairs are kept apart, and Of and SameSound each read one of
// them.
std::string Fault(const std::string& why) {
    return std::string("content: ") + kConfusablesFile + ": " + why;
}

}  // namespace

namespace {

using Json = nlohmann::json;
using Pairs = std::map<int, std::set<int>>;

// One list of groups into pairs: every two letters of a group.
std::optional<std::string> ReadGroups(const Json& doc, const char* key, bool required,
                                      const std::map<std::string, int>& byName, Pairs& pairs) {
    auto groups = doc.find(key);
    if (groups == doc.end()) {
        if (!required) return std::nullopt;
        return Fault(std::string("has no list \"") + key + "\"");
    }
    if (!groups->is_array()) return Fault(std::string("\"") + key + "\" is not a list");
    for (size_t g = 0; g < groups->size(); ++g) {
        const Json& group = (*groups)[g];
        const std::string where = std::string(key) + " group " + std::to_string(g + 1);
        if (!group.is_array() || group.size() < 2) {
            return Fault(where + " is not a list of two or more letters");
        }
        std::set<int> ids;
        for (const Json& name : group) {
            if (!name.is_string()) return Fault(where + " holds something that is not a letter");
            auto it = byName.find(name.get<std::string>());
            if (it == byName.end()) {
                return Fault(where + " names \"" + name.get<std::string>() +
                             "\", which is no letter of the catalogue");
            }
            if (!ids.insert(it->second).second) {
                return Fault(where + " names \"" + name.get<std::string>() + "\" twice");
            }
        }
        // Both directions are stored: ids {3, 7, 9} give 3 the set {7, 9}, 7 the set {3, 9} and 9
        // the set {3, 7}. Groups are not chained, so {3, 7} and {7, 9} as separate groups do not
        // pair 3 with 9.
        for (int a : ids) {
            for (int b : ids) {
                if (a != b) pairs[a].insert(b);
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> Confusables::Parse(std::string_view text,
                                              const std::vector<LetterPtr>& letters,
                                              Confusables& out) {
    // The last argument turns exceptions off; broken text comes back as a discarded value, tested
    // next.
    const Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return Fault("is not a JSON object");
    std::map<std::string, int> byName;
    for (const LetterPtr& l : letters) {
        // emplace keeps the first id if two letters share a written form.
        if (l) byName.emplace(l->letter, l->id);
    }
    Confusables read;
    if (auto fault = ReadGroups(doc, "groups", true, byName, read._pairs)) return fault;
    if (auto fault = ReadGroups(doc, "sameSound", false, byName, read._sameSound)) return fault;
    out = std::move(read);
    return std::nullopt;
}

std::optional<std::string> Confusables::Load(const std::vector<LetterPtr>& letters,
                                             Confusables& out) {
    std::string text;
    if (!engine::Resources::LoadText(kConfusablesFile, text)) return Fault("is missing");
    return Parse(text, letters, out);
}

bool Confusables::SameSound(int a, int b) const {
    // ReadGroups stores no letter as its own pair, so this case can't be left to the map.
    if (a == b) return true;
    auto it = _sameSound.find(a);
    return it != _sameSound.end() && it->second.count(b) > 0;
}

const std::set<int>& Confusables::Of(int id) const {
    // Static, so that the reference returned for an id without pairs stays valid after the call.
    static const std::set<int> kNone;
    auto it = _pairs.find(id);
    return it == _pairs.end() ? kNone : it->second;
}

}  // namespace practice
