// The local region endpoint: serves the consent flow's region answer over HTTPS on 127.0.0.1,
// with a certificate made when it starts, so that the game's boot can be tried against it.
//
//   build/debug/tools/region_endpoint --message "We use tracking. See %P_LINK%." [--status 200]
//       [--delay S] [--body TEXT] [--redirect URL] [--port 8443] [--cert-dir DIR]
//
// and, to see how the boot copes with a faulty endpoint:
//
//       [--silent] [--trickle S] [--body-bytes N] [--no-content-length] [--redirects N]
//       [--cert-host NAME]
//
// It prints the two settings to start the game with, then serves until Ctrl-C.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

#include "tools/region_endpoint/RegionEndpoint.h"

namespace {

// Shared between the signal handler and the loop in main. sig_atomic_t is a type that a handler
// may write, and volatile makes the loop read it again on each turn.
volatile std::sig_atomic_t stopRequested = 0;

// Sets the flag and leaves the rest to main, because stopping a thread and deleting files are not
// allowed inside a signal handler.
void OnSignal(int) { stopRequested = 1; }

// Returns the exit code 2, so that main can report a problem and leave in one statement. Failures
// to make the certificates or to start go through here as well; --help prints the same text but
// drops the 2 and exits with 0.
int Usage(const char* problem)
{
    std::fprintf(stderr,
                 "region_endpoint: %s\n"
                 "usage: region_endpoint [--message TEXT] [--status N] [--delay SECONDS] [--body TEXT]\n"
                 "                       [--redirect URL|self] [--port N] [--cert-dir DIR]\n"
                 "                       [--silent] [--trickle SECONDS] [--body-bytes N] [--no-content-length]\n"
                 "                       [--redirects N] [--cert-host NAME]\n"
                 "  --silent             accept connections and never answer\n"
                 "  --trickle SECONDS    send the body one byte at a time, SECONDS apart\n"
                 "  --body-bytes N       answer with a body of N bytes\n"
                 "  --no-content-length  send a --body-bytes or --trickle body without a Content-Length\n"
                 "  --redirects N        redirect N times to itself, then answer\n"
                 "  --cert-host NAME     show a certificate (signed by the printed CA) for NAME instead of 127.0.0.1\n",
                 problem);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    tools::RegionEndpoint::Answer answer;
    int port = 8443;
    // The process id keeps two endpoints running at once from writing their keys into the same
    // folder.
    std::filesystem::path certDir =
        std::filesystem::temp_directory_path() / ("pelorin-region-endpoint-" + std::to_string(getpid()));
    std::string certHost;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // The options without a value are handled before the test for a following one, so that
        // they may stand last on the command line.
        if (argument == "--silent") {
            answer.silent = true;
            continue;
        }
        if (argument == "--no-content-length") {
            answer.contentLength = false;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            Usage("serves the region answer of the consent flow on 127.0.0.1");
            return 0;
        }
        if (i + 1 >= argc) {
            return Usage(("missing value after " + argument).c_str());
        }
        const std::string value = argv[++i];
        // Catches a forgotten value: in "--port --silent" the second option would otherwise be
        // taken as the port. Negative numbers are refused by the same test, while the free text of
        // --message and --body may begin with a dash.
        if (argument != "--message" && argument != "--body" && !value.empty() && value.front() == '-') {
            return Usage(("bad value for " + argument + ": " + value).c_str());
        }
        // The std::sto... functions throw when the text holds no number or one out of range, an
        // empty value included; the catch turns that into a usage message.
        try {
            if (argument == "--message") answer.message = value;
            else if (argument == "--status") answer.status = std::stoi(value);
            else if (argument == "--delay") answer.delaySeconds = std::stod(value);
            else if (argument == "--body") answer.body = value;
            else if (argument == "--redirect") answer.redirect = value;
            else if (argument == "--port") port = std::stoi(value);
            else if (argument == "--cert-dir") certDir = value;
            else if (argument == "--trickle") answer.trickleSeconds = std::stod(value);
            else if (argument == "--body-bytes") answer.bodyBytes = std::stoull(value);
            else if (argument == "--redirects") answer.redirects = std::stoi(value);
            else if (argument == "--cert-host") certHost = value;
            else return Usage(("unknown argument " + argument).c_str());
        } catch (const std::exception&) {
            return Usage(("bad value for " + argument + ": " + value).c_str());
        }
    }

    std::string error;
    tools::TestCertificates certificates;
    if (!tools::TestCertificates::Make(certDir, certificates, error)) {
        return Usage(error.c_str());
    }
    // Has to follow Make, whose CA signs this second certificate. The result replaces the first in
    // `certificates`, which Start then takes.
    if (!certHost.empty() && !certificates.MakeServerCertificate(certHost, certificates, error)) {
        return Usage(error.c_str());
    }
    tools::RegionEndpoint endpoint;
    if (!endpoint.Start(certificates, answer, port, error)) {
        return Usage(error.c_str());
    }
    // The address comes from the endpoint and not from `port`, so that --port 0 prints the port
    // really in use.
    std::printf("region endpoint on https://%s/apps/tracking/\n"
                "start the game with:\n"
                "  PELORIN_REGION_DOMAIN=%s PELORIN_REGION_CA_FILE=%s build/debug/app/pelorin\n",
                endpoint.Domain().c_str(), endpoint.Domain().c_str(), certificates.caFile.c_str());
    // Into a pipe or a file stdout is fully buffered, and the settings would otherwise stay in the
    // buffer while the loop below runs.
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // The requests are served on the endpoint's own thread; this one waits and notices a signal
    // within about 100 ms.
    while (!stopRequested) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Stopped first, so that the endpoint is no longer running when its certificate files are
    // deleted.
    endpoint.Stop();
    std::filesystem::remove_all(certDir);
    return 0;
}
