// The kiosk as a prop of the room, against a broker on 127.0.0.1 at the port in
// KIOSK_BENCH_BROKER_PORT (tests/room/with_a_broker.sh starts one): a search to its event, as a
// controller subscribed to the search topic gets it, over plain MQTT and over TLS (the port in
// KIOSK_BENCH_BROKER_TLS_PORT, its CA in KIOSK_BENCH_CA_FILE); and a game master's hint, from the
// controller's publish to its text drawn in the kiosk's window. Registered only where a broker
// is named; the hint needs an X display in DISPLAY.
#include <benchmark/benchmark.h>
#include <mosquitto.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>

#include "app/application_gui.h"
#include "app/data_preload.h"
#include "quiet_log.h"
#include "room/room_connection.h"
#include "ui/tk/toolkit.h"

namespace {

using namespace std::chrono_literals;

int broker_port() {
    const char* port = std::getenv("KIOSK_BENCH_BROKER_PORT");
    return port == nullptr ? 0 : std::atoi(port);
}

std::string from_environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? "" : value;
}

// The room's controller: a client of the broker that publishes, and waits for what comes on the
// topic it subscribed to.
class Controller {
public:
    explicit Controller(const std::string& topic) : client_(mosquitto_new(nullptr, true, this)) {
        mosquitto_message_callback_set(
            client_, [](mosquitto*, void* self, const mosquitto_message* message) {
                auto& controller = *static_cast<Controller*>(self);
                const std::lock_guard lock(controller.mutex_);
                controller.last_ = std::string(static_cast<const char*>(message->payload),
                                               static_cast<std::size_t>(message->payloadlen));
                ++controller.received_;
                controller.arrived_.notify_all();
            });
        mosquitto_connect(client_, "127.0.0.1", broker_port(), 30);
        mosquitto_subscribe(client_, nullptr, topic.c_str(), 0);
        mosquitto_loop_start(client_);
    }
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;
    ~Controller() {
        mosquitto_disconnect(client_);
        mosquitto_loop_stop(client_, false);
        mosquitto_destroy(client_);
    }

    void publish(const std::string& topic, const std::string& payload) {
        mosquitto_publish(client_, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                          payload.data(), 0, false);
    }
    // The next message after the `seen`th, or nothing within `patience`.
    std::optional<std::string> message_after(std::size_t seen, std::chrono::milliseconds patience) {
        std::unique_lock lock(mutex_);
        if (!arrived_.wait_for(lock, patience, [&] { return received_ > seen; })) {
            return std::nullopt;
        }
        return last_;
    }
    std::size_t received() {
        const std::lock_guard lock(mutex_);
        return received_;
    }

private:
    mosquitto* client_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::size_t received_ = 0;
    std::string last_;
};

kiosk::room::RoomSettings bench_settings(const std::string& topic) {
    kiosk::room::RoomSettings settings;
    settings.broker = "127.0.0.1";
    settings.port = static_cast<std::uint16_t>(broker_port());
    settings.topic = topic;
    return settings;
}

// The kiosk's searches as a controller on the plain port sees them; over TLS the kiosk uses the
// broker's TLS port.
void search_to_its_event(benchmark::State& state, bool over_tls) {
    kiosk::room::RoomSettings settings = bench_settings("bench/search/kiosk");
    if (over_tls) {
        settings.port = static_cast<std::uint16_t>(
            std::atoi(from_environment("KIOSK_BENCH_BROKER_TLS_PORT").c_str()));
        settings.ca_file = from_environment("KIOSK_BENCH_CA_FILE");
        if (settings.port == 0 || settings.ca_file.empty()) {
            state.SkipWithError("no TLS port or CA certificate named");
            return;
        }
    }
    Controller controller("bench/search/kiosk/search");
    std::mutex mutex;
    std::condition_variable told;
    bool connected = false;
    kiosk::room::RoomConnection room(settings, 12,
                                     {[&](const std::string& line) {
                                          const std::lock_guard lock(mutex);
                                          connected = connected || line.starts_with("Connected");
                                          told.notify_all();
                                      },
                                      [](kiosk::room::RoomCommand) {}});
    {
        std::unique_lock lock(mutex);
        if (!told.wait_for(lock, 5s, [&] { return connected; })) {
            state.SkipWithError("the kiosk did not connect to the broker");
            return;
        }
    }
    const kiosk::room::SearchEvent event{
        "Anna de Vries", "Nederland",
        kiosk::DataEntry{"Anna de Vries", "Nederland", "Utrecht",
                         "Ga naar kamer 3 en zoek onder de blauwe lamp."}};
    for (auto _ : state) {
        const std::size_t seen = controller.received();
        room.publish_search(event);
        if (!controller.message_after(seen, 2s)) {
            state.SkipWithError("no search event at the broker");
            break;
        }
    }
}

void BM_SearchToItsEventAtTheBroker(benchmark::State& state) {
    search_to_its_event(state, false);
}

void BM_SearchToItsEventAtTheBrokerOverTls(benchmark::State& state) {
    search_to_its_event(state, true);
}

void BM_HintCommandToItsTextDrawn(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no X display in DISPLAY");
        return;
    }
    const auto folder = std::filesystem::temp_directory_path() / "kiosk-bench-hint";
    std::filesystem::create_directories(folder);
    for (const char* name : {"in.txt", "brevolt.png"}) {
        std::filesystem::copy_file(std::filesystem::path(KIOSK_SOURCE_DIR) / "resources" / name,
                                   folder / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    {
        std::ofstream room(folder / "room.txt");
        room << "broker = 127.0.0.1\nport = " << broker_port() << "\ntopic = bench/hint/kiosk\n";
    }
    std::filesystem::current_path(folder);
    Controller controller("bench/hint/kiosk/status");
    const QuietLog quiet;
    kiosk::tk::Toolkit toolkit("kiosk_benchmarks");
    {
        kiosk::ApplicationGUI kiosk(
            kiosk::tk::Window(toolkit, "."),
            kiosk::DataPreload(kiosk::ApplicationGUI::resource_path("in.txt")));
        toolkit.call({"update"});
        if (!controller.message_after(0, 5s)) {
            state.SkipWithError("the kiosk did not connect to the broker");
            return;
        }
        int shown = 0;
        for (auto _ : state) {
            const std::string text = "Hint " + std::to_string(++shown);
            controller.publish("bench/hint/kiosk/command",
                               R"({"command": "hint", "text": ")" + text + "\"}");
            while (toolkit.call({"winfo", "exists", ".hint.text"}).to_int() == 0 ||
                   toolkit.call({".hint.text", "cget", "-text"}).text() != text) {
                toolkit.process_event(true);
            }
            toolkit.call({"update", "idletasks"});
        }
    }
    std::filesystem::current_path(KIOSK_SOURCE_DIR);
    std::filesystem::remove_all(folder);
}

const bool registered = [] {
    if (broker_port() == 0) {
        return false;
    }
    mosquitto_lib_init();
    benchmark::RegisterBenchmark("BM_SearchToItsEventAtTheBroker", BM_SearchToItsEventAtTheBroker)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_SearchToItsEventAtTheBrokerOverTls",
                                 BM_SearchToItsEventAtTheBrokerOverTls)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_HintCommandToItsTextDrawn", BM_HintCommandToItsTextDrawn)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return true;
}();

}  // namespace
