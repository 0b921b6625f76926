// velkorand-page: the kiosk machine's own page on the room's network.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <thread>

#include "page/page_options.h"
#include "page/page_server.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        std::cout << kiosk::page::page_usage;
        return 0;
    }
    kiosk::page::PageOptions options;
    try {
        options =
            kiosk::page::parse_page_options(arguments, std::getenv(kiosk::page::password_variable));
    } catch (const std::exception& error) {
        std::cerr << "velkorand-page: " << error.what() << "\n\n" << kiosk::page::page_usage;
        return 2;
    }
    if (options.password.empty()) {
        std::cerr << "velkorand-page: no password is set, so the page stays off\n";
        return 0;
    }

    // SIGTERM and Ctrl+C end the server from a thread of their own, where stopping it is safe.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGTERM);
    sigaddset(&stopping, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    const std::string where = options.listen_address + " port " + std::to_string(options.port);
    kiosk::page::PageServer server(std::move(options));
    if (!server.bind()) {
        std::cerr << "velkorand-page: cannot listen on " << where << '\n';
        return 1;
    }
    std::thread stopper([&] {
        int signal_number = 0;
        sigwait(&stopping, &signal_number);
        server.stop();
    });
    std::cerr << "velkorand-page: listening on " << where << '\n';
    server.run();
    // Had the server ended on its own, the waiting thread is woken so that it can end too;
    // otherwise the signal stays pending, blocked, until the program ends.
    ::kill(::getpid(), SIGTERM);
    stopper.join();
    return 0;
}
