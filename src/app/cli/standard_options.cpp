/*
 * Answers --help or --version by a plain scan of the arguments, writing to the caller's stream.
 * The option is found anywhere in the list, even where it stands as another option's value.
 */
#include "app/cli/standard_options.h"

#include <ostream>

#include "core/updater/installed_version.h"

namespace vantrell {

std::optional<int> answerHelpOrVersion(const std::vector<std::string>& args,
                                       std::string_view program, std::string_view usage,
                                       std::ostream& out) {
    for (const auto& a : args) {
        if (a == "--help") {
            out << usage << std::flush;
            return 0;
        }
        if (a == "--version") {
            out << program << ' ' << builtInVersion() << std::endl;
            return 0;
        }
    }
    return std::nullopt;
}

}  // namespace vantrell
