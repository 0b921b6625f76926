#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "page/file_reports.h"
#include "page/login_throttle.h"
#include "page/page_options.h"
#include "page/screen_picture.h"
#include "page/sessions.h"
#include "page/views.h"

namespace httplib {
class ContentReader;
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace kiosk::page {

// The kiosk machine's own page over HTTP: the login, the status screen, the operator's files
// downloaded and, checked and confirmed, replaced; the kiosk and the machine restarted.
class PageServer {
public:
    explicit PageServer(PageOptions options);
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;
    ~PageServer();

    // Takes the address and port; false when they cannot be had.
    bool bind();
    // Answers requests until stop() is called from another thread.
    void run();
    void stop();

private:
    struct Caller {
        std::string id;
        std::string token;
    };
    // The live session the request's cookie names.
    std::optional<Caller> caller(const httplib::Request& request);
    // The live session, when the form's token is its own; else refuses the request.
    std::optional<Caller> authorised(const httplib::Request& request, httplib::Response& response,
                                     const std::string& given_token);
    bool refused_before_reading(const httplib::Request& request, httplib::Response& response);

    void log_in(const httplib::Request& request, httplib::Response& response);
    void show_status(const Caller& caller, httplib::Response& response);
    void send_file(const OperatorFile& file, httplib::Response& response, bool as_download);
    // One of the operator's files as an attachment: its name is one the page chose.
    void send_download(const std::string& name, const std::string& content_type,
                       httplib::Response& response);
    void send_screen_picture(httplib::Response& response);
    void check_upload(const httplib::Request& request, httplib::Response& response,
                      const httplib::ContentReader& content_reader);
    void take_upload(const httplib::Request& request, httplib::Response& response);
    void restart_kiosk(const Caller& caller, const std::string& address, const std::string& why);

    FileOnDisk file_on_disk(const OperatorFile& file);
    // Returns once the kiosk is on the screen, or at once where the page is not told.
    void wait_for_kiosk_shown(const std::stop_token& stop) const;

    PageOptions options_;
    std::unique_ptr<httplib::Server> server_;
    Sessions sessions_;
    LoginThrottle throttle_;
    std::mutex write_mutex_;  // one file written at a time

    FileReports reports_;
    std::unique_ptr<ScreenPictures>
        screen_pictures_;        // where the page is given the screen's socket
    std::jthread first_checks_;  // last: it ends before what it uses
};

}  // namespace kiosk::page
