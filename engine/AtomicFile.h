// The one way files are written: whole or not at all, never through a symbolic link, private
// to the user, with a seam where tests make any step fail.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The file operations of reading a store and of writing a file, where tests can make them
// fail.
enum class FileStep { OpenStore, ReadStore, CreateTemp, WriteTemp, SyncTemp, Rename, SyncFolder };

class AtomicFile {
  public:
    struct Result {
        bool ok = false;
        // Set when the new file is in place although the write failed: only the final folder
        // flush failed, so the file may not yet be durable.
        bool inPlace = false;
        int err = 0;      // the errno value of the failed step
        std::string why;  // one short English reason, naming the step and the error
    };
    // How the folder itself is taken.
    enum class Folder {
        AsGiven,   // the chosen data folder: may be reached through a link the user made
        RealOnly,  // a folder of the app's own: a symbolic link in its place is refused
    };

    // Writes bytes as folder/name: a new temporary file "<name>.tmp-XXXXXX" beside it, created
    // exclusively and never through a link, readable by the user only; written, flushed,
    // renamed over the old file, then the folder flushed. On failure the old file is untouched
    // (unless `inPlace`) and the temporary file is gone. A size limit of the process makes it
    // fail with EFBIG, never ends the process.
    static Result Write(const std::filesystem::path& folder, const std::string& name,
                        std::string_view bytes, Folder how = Folder::AsGiven);

    // Creates the folder when it is missing (its parents as usual, the folder itself private
    // to the user). With RealOnly, a link or anything other than a folder in its place fails.
    // False with why.
    static bool MakeFolder(const std::filesystem::path& folder, Folder how, std::string& why);

    // True when name is one of this writer's temporary files (exactly "<target>.tmp-" and six
    // letters or digits); target is then the name of the file it was to become.
    static bool IsTempName(const std::string& name, std::string* target = nullptr);
    // Removes the temporary files an interrupted write left in folder whose target passes
    // `which` (all of them when it is empty); returns the files removed.
    static std::vector<std::filesystem::path> RemoveLeftovers(
        const std::filesystem::path& folder,
        const std::function<bool(const std::string& target)>& which = nullptr);

    // The hook is asked before each step with the file the step is about; a non-zero result
    // makes the step fail with that errno value as if the system call had. An empty function
    // removes it. It may be called on any thread and must not write files itself.
    static void SetFaultHookForTests(std::function<int(FileStep, const std::filesystem::path&)>);
    // What the hook says about a step (0 without a hook); for the readers of files.
    static int Fault(FileStep step, const std::filesystem::path& file);
};

}  // namespace engine
