/*
 * Turns argv into a CommandLine. Its ServerOptions start at their declared defaults and each
 * option overwrites one of them in turn. usageText supplies the text printed next to any message.
 * A bad value ends parsing with std::invalid_argument naming the option, so the caller can print
 * that message beside usageText().
 */
#include "sim_options.h"

#include <optional>
#include <stdexcept>

#include "core/base/text_ops.h"

namespace vantrell::sim {
namespace {

// Accepts only text that is wholly an int. std::stoi stops at the first non-digit, so "12x" leaves
// used at 2 against a size of 3 and is refused. Text that std::stoi rejects, or that overflows
// int, is refused the same way through used = 0.
int toInt(const std::string& name, const std::string& value) {
    std::size_t used = 0;
    int v = 0;
    try {
        v = std::stoi(value, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // The empty check is needed because for "" stoi throws and used becomes 0, which equals the
    // size 0 and would otherwise pass.
    if (used != value.size() || value.empty())
        throw std::invalid_argument(name + " needs a number");
    return v;
}

// Read as the C locale does, whatever locale the process has.
double toShare(const std::string& name, const std::string& value) {
    const std::optional<double> v = tryNumber(value);
    // The test is written negated so that a NaN result also fails, since every comparison with NaN
    // is false. 0 and 1 themselves are accepted.
    if (!v || !(*v >= 0 && *v <= 1))
        throw std::invalid_argument(name + " needs a share between 0 and 1");
    return *v;
}

}  // namespace

const char* usageText() {
    return "usage: backoffice-sim [options]\n"
           "  --port N             port on 127.0.0.1 (0: a free one; default 0)\n"
           "  --seed S             seed of the simulated member unit (default 1)\n"
           "  --customers N        number of customers (default: chosen by the seed)\n"
           "  --online-share F     share of the customers on line at the start (default 0.45)\n"
           "  --position-share F   share of the customers holding positions (default 0.55)\n"
           "  --ip-delay-ms N      how long the IP-location service takes to answer (default 0)\n"
           "  --whole-pages        lists of customers and positions hold every row\n"
           "  --churn fast|normal|off   pace of the live business (default normal)\n"
           "  --now \"yyyy-mm-dd hh:nn:ss\"   freeze the simulated time there\n"
           "  --user NAME --password PW     the back-office login (default demo / demo)\n"
           "  --sms-cdkey K --sms-password P   the SMS gateway's account\n"
           "  --update-version V   version named by /update/up.inf (default 1)\n"
           "  --update-program F   program named by the manifest (default Vantrell)\n"
           "  --update-dir DIR     files served under /update/\n"
           "  --update-key PEM     sign the manifest with this key (sign-release keygen)\n"
           "  --hang-seconds N     how long the hang fault holds an answer (default 60)\n"
           "  --dump-pages DIR     write one answer per task and state.json to DIR, then exit\n";
}

CommandLine parseCommandLine(int argc, char** argv) {
    CommandLine cl;
    auto& o = cl.server;
    // Options apply in order, so a repeated option keeps its last value. --help only sets a flag
    // and parsing goes on, so a later bad option still throws.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            cl.help = true;
            continue;
        }
        if (arg == "--whole-pages") {
            o.wholePages = true;
            continue;
        }
        // Every option except the two flags above takes the next argument as its value, whatever
        // it looks like: "--user --password" makes the user "--password".
        if (i + 1 >= argc) throw std::invalid_argument(arg + " needs a value");
        const std::string v = argv[++i];
        if (arg == "--port") {
            o.port = toInt(arg, v);
        } else if (arg == "--seed") {
            // The seed passes through int, so it is limited to int's range, and a negative one
            // wraps: -1 becomes 2^64 - 1.
            o.seed = static_cast<std::uint64_t>(toInt(arg, v));
        } else if (arg == "--customers") {
            // Without this option the count stays 0; only a given count is held to 1..20000.
            o.customers = toInt(arg, v);
            if (o.customers < 1 || o.customers > 20000)
                throw std::invalid_argument("--customers 1..20000");
        } else if (arg == "--online-share") {
            o.onlineShare = toShare(arg, v);
        } else if (arg == "--position-share") {
            o.positionShare = toShare(arg, v);
        } else if (arg == "--ip-delay-ms") {
            o.ipDelayMs = toInt(arg, v);
            if (o.ipDelayMs < 0 || o.ipDelayMs > 60000)
                throw std::invalid_argument("--ip-delay-ms 0..60000");
        } else if (arg == "--churn") {
            if (v == "fast") {
                o.churn = Churn::Fast;
            } else if (v == "normal") {
                o.churn = Churn::Normal;
            } else if (v == "off") {
                o.churn = Churn::Off;
            } else {
                throw std::invalid_argument("--churn is fast, normal or off");
            }
        } else if (arg == "--now") {
            o.frozenAt = parseDateTime(v);
        } else if (arg == "--user") {
            o.user = v;
        } else if (arg == "--password") {
            o.password = v;
        } else if (arg == "--sms-cdkey") {
            o.smsCdkey = v;
        } else if (arg == "--sms-password") {
            o.smsPassword = v;
        } else if (arg == "--update-version") {
            o.updateVersion = v;
        } else if (arg == "--update-program") {
            o.updateProgram = v;
        } else if (arg == "--update-dir") {
            o.updateDir = v;
        } else if (arg == "--update-key") {
            o.updateKey = v;
        } else if (arg == "--hang-seconds") {
            o.hangSeconds = toInt(arg, v);
        } else if (arg == "--dump-pages") {
            // dumpDir lives in CommandLine, not in ServerOptions, so the server never sees it.
            cl.dumpDir = v;
        } else {
            throw std::invalid_argument("unknown option " + arg);
        }
    }
    return cl;
}

}  // namespace vantrell::sim
