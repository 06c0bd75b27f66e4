// The look-alike and sound-alike letters of the content file "practice/confusables.json":
// groups of letters, by their written form, any two of which a child takes for each other.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/content/Letter.h"

namespace practice {

inline constexpr const char* kConfusablesFile = "practice/confusables.json";

class Confusables {
  public:
    // Reads the file's text against the catalogue's letters: a JSON object whose "groups" (and
    // optional "sameSound") is a list of lists of two or more distinct letter names, each the
    // `letter` of a catalogue letter. The fault (naming the file) when the text breaks a rule; out
    // is then untouched.
    static std::optional<std::string> Parse(std::string_view text,
                                            const std::vector<LetterPtr>& letters,
                                            Confusables& out);
    // Reads the file from the resources; the fault line when it is missing or broken.
    static std::optional<std::string> Load(const std::vector<LetterPtr>& letters, Confusables& out);

    // The letters taken for letter id (not id itself), in id order.
    const std::set<int>& Of(int id) const;
    // Whether two letters are read alike when heard alone (a letter and itself too).
    bool SameSound(int a, int b) const;
    bool empty() const { return _pairs.empty(); }

  private:
    std::map<int, std::set<int>> _pairs;
    std::map<int, std::set<int>> _sameSound;
};

}  // namespace practice
