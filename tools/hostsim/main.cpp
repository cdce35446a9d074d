// hostsim: runs the module as the host would and prints what it reports.
//
//   hostsim [--module PATH] [--time SECONDS] [--indent] [--quiet-logs]
//           [--config-update FILE[@SECONDS]] [--status-update FILE[@SECONDS]]
//
// Without --time it runs until SIGINT (Ctrl-C).  Updates are sent the given
// number of seconds after Open (default 1).
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/hostsim/hostsim.h"

namespace {

std::atomic<bool> g_interrupted{false};

void OnSignal(int) {
    g_interrupted = true;
}

struct Update {
    bool config = true;
    std::string file;
    double at = 1.0;
    bool sent = false;
};

void Usage() {
    std::cerr << "usage: hostsim [--module PATH] [--time SECONDS] [--indent]\n"
                 "               [--config-update FILE[@SECONDS]] [--status-update FILE[@SECONDS]]\n";
}

bool ParseUpdate(const std::string& value, bool config, Update& update) {
    update.config = config;
    size_t at = value.rfind('@');
    update.file = value.substr(0, at);
    if (at != std::string::npos) {
        char* end = nullptr;
        update.at = std::strtod(value.c_str() + at + 1, &end);
        if (!end || *end || update.at < 0) return false;
    }
    return !update.file.empty();
}

bool ReadWhole(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string module = ZZ_DEFAULT_MODULE;
    double seconds = 0;
    bool indent = false;
    std::vector<Update> updates;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                Usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--module") {
            module = next();
        } else if (arg == "--time") {
            seconds = std::atof(next().c_str());
        } else if (arg == "--indent") {
            indent = true;
        } else if (arg == "--config-update" || arg == "--status-update") {
            Update update;
            if (!ParseUpdate(next(), arg == "--config-update", update)) {
                Usage();
                return 2;
            }
            updates.push_back(update);
        } else {
            Usage();
            return 2;
        }
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    HostSim::Options options;
    options.echo = &std::cout;
    options.indent = indent;
    HostSim sim(options);
    std::string error;
    if (!sim.Load(module, error)) {
        std::cerr << "hostsim: cannot load " << module << ": " << error << "\n";
        return 1;
    }
    std::cout << "hostsim: loaded " << module << ", opening" << std::endl;
    sim.Open();
    auto start = std::chrono::steady_clock::now();
    while (!g_interrupted) {
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds > 0 && elapsed >= seconds) break;
        for (Update& update : updates) {
            if (update.sent || elapsed < update.at) continue;
            update.sent = true;
            std::string text;
            if (!ReadWhole(update.file, text)) {
                std::cerr << "hostsim: cannot read " << update.file << "\n";
                continue;
            }
            std::cout << "hostsim: sending " << update.file << " as a "
                      << (update.config ? "configuration" : "status") << " update" << std::endl;
            if (update.config) {
                sim.SendConfigUpdate(text);
            } else {
                sim.SendStatusUpdate(text);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::cout << "hostsim: closing" << std::endl;
    sim.Close();
    std::cout << "hostsim: closed; " << sim.OutstandingBuffers() << " buffers not handed back, "
              << sim.WatchdogAnswers() << " watchdog answers" << std::endl;
    for (const std::string& problem : sim.Problems()) std::cout << "hostsim: problem: " << problem << std::endl;
    return sim.Problems().empty() ? 0 : 1;
}
