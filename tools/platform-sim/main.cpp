// platform-sim --port PORT [--seed FILE] [--token-ttl SECONDS] [--latency-ms MS] [--update-dir DIR]
//
// A stand-in for the trading platform, for tests and the demo: the signed open-API gateway, OAuth, the
// seller web pages, an IP-echo page and the update folder. Prints "listening PORT" once it accepts
// connections. Control endpoints under /__sim/ read the request log and arm faults.
#include <httplib.h>

#include <QDateTime>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "DemoSeed.h"
#include "Pictures.h"
#include "SimState.h"
#include "WaybillService.h"

namespace {

// Copies the answer's status, headers and body onto the response. When drop is set, the body is a
// provider that promises 1024 bytes and fails on its first call, so the headers go out and the
// body never comes.
void Send(httplib::Response& response, const sim::Answer& answer) {
    response.status = answer.status;
    for (const auto& [name, value] : answer.headers) response.set_header(name.c_str(), value);
    if (answer.drop) {
        // Promise a body, then break off: the client sees the connection dropped mid-answer.
        response.set_content_provider(1024, answer.type,
                                      [](size_t, size_t, httplib::DataSink&) { return false; });
        // Returning here leaves the failing provider as the only body, so the drop is kept.
        return;
    }
    response.set_content(answer.body, answer.type);
}

}  // namespace

// Reads the flags and loads or builds the seed. It turns relative payment times into absolute
// ones, then builds the waybill service and the shared state, registers every route, binds to the
// loopback address and serves until listening ends.
int main(int argc, char* argv[]) {
    int port = 0;
    int token_ttl = 10 * 3600;
    int latency_ms = 0;
    const char* seed_file = nullptr;
    const char* update_dir = nullptr;
    int arriving_seconds = 0;  // a new paid order this often, as a shop's day brings them
    // Flags are read in pairs: a trailing flag with no value is ignored, an unknown flag skips its
    // value, and atoi turns a non-number into 0.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--port"))
            port = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seed"))
            seed_file = argv[i + 1];
        else if (!std::strcmp(argv[i], "--token-ttl"))
            token_ttl = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--latency-ms"))
            latency_ms = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--update-dir"))
            update_dir = argv[i + 1];
        else if (!std::strcmp(argv[i], "--arriving-orders"))
            arriving_seconds = std::atoi(argv[i + 1]);
    }
    // Covers both a missing --port and one that is not a positive number. Usage errors exit with
    // 2; a seed or port that cannot be used exits with 1.
    if (port <= 0) {
        std::fprintf(stderr,
                     "usage: platform-sim --port PORT [--seed FILE] [--token-ttl SECONDS] [--latency-ms MS] "
                     "[--update-dir DIR] [--arriving-orders SECONDS]\n");
        return 2;
    }
    // Without --seed the demo seed is built from the port. Either way the JsonPtr takes ownership
    // of the object.
    sim::JsonPtr seed(seed_file ? json_object_from_file(seed_file) : sim::MakeDemoSeed(port).release());
    // json_object_from_file gives null for a file it cannot read or parse.
    if (!seed) {
        std::fprintf(stderr, "platform-sim: cannot read seed %s\n", seed_file);
        return 1;
    }
    // Relative payment times ("paidMinutesAgo") become platform time texts now.
    json_object* orders = sim::Member(seed.get(), "orders");
    // One "now" serves every order, so their relative order is kept exactly.
    const QDateTime now = QDateTime::currentDateTime();
    for (size_t i = 0; orders && i < json_object_array_length(orders); ++i) {
        json_object* order = json_object_array_get_idx(orders, i);
        if (json_object* minutes = sim::Member(order, "paidMinutesAgo")) {
            // For example, "paidMinutesAgo": 90 gives now minus 5400 seconds, written in the
            // platform's time text.
            const std::string paid = sim::PlatformTime(now.addSecs(-60 * json_object_get_int64(minutes)));
            sim::Set(order, "gmtPayment", paid);
            // An order with no creation time is taken as created when it was paid.
            if (sim::Str(order, "gmtCreate").empty()) sim::Set(order, "gmtCreate", paid);
        }
    }

    // Must come before the move on the next line, which leaves seed empty. The service keeps
    // pointers into the seed (the branch addresses), so the seed object has to stay alive in the
    // state.
    sim::WaybillService waybills(seed.get());
    sim::SimState state(std::move(seed), token_ttl);
    httplib::Server server;
    // Header and body go out in two writes: without this the next request waits for a delayed ACK (~40 ms),
    // a stall that would stand in for network latency in every measurement.
    server.set_tcp_nodelay(true);

    // Runs before any route handler. It adds the fixed latency to gateway and picture requests,
    // then lets a gateway request use up at most one armed fault.
    server.set_pre_routing_handler(
        [&state, latency_ms](const httplib::Request& request, httplib::Response& response) {
            // Every gateway call and picture takes at least this long, as over a real network.
            const bool gateway = request.path.rfind("/openapi/", 0) == 0 || request.path == "/router/rest";
            if (latency_ms > 0 && (gateway || request.path.rfind("/pictures/", 0) == 0))
                std::this_thread::sleep_for(std::chrono::milliseconds(latency_ms));
            // Pages, control endpoints and pictures never take a fault, so an armed fault waits
            // for the next gateway call.
            if (!gateway) return httplib::Server::HandlerResponse::Unhandled;
            // Taking the fault uses it up. With nothing armed, the request goes on to its route as
            // usual.
            const std::optional<sim::Fault> fault = state.TakeFault();
            if (!fault) return httplib::Server::HandlerResponse::Unhandled;
            // A latency fault only delays: the call is still handled as usual afterwards.
            if (fault->kind == "latency") {
                std::this_thread::sleep_for(std::chrono::milliseconds(fault->ms));
                return httplib::Server::HandlerResponse::Unhandled;
            }
            // A 500 with a JSON error body. The call itself is not run.
            if (fault->kind == "error") {
                Send(response, {500,
                                "application/json;charset=UTF-8",
                                "{\"error_code\":\"500\",\"error_message\":\"服务暂不可用\"}",
                                {},
                                false});
            } else if (fault->kind == "lost" && request.path.rfind("/openapi/", 0) == 0) {
                // The platform does the work; its answer is lost on the way back.
                state.Gateway(request.path.substr(std::strlen("/openapi/")), request.params);
                // The Gateway answer is thrown away after it has changed the state, so the client
                // must cope with work done but never confirmed. Only /openapi/ paths get this; a
                // "lost" fault on /router/rest falls to the last branch and drops the connection
                // without doing the work.
                Send(response, {200, "application/json;charset=UTF-8", std::string(), {}, true});
            } else if (fault->kind == "malformed") {
                Send(response, {200,
                                "application/json;charset=UTF-8",
                                "{\"result\":{\"success\":true,\"total\":",
                                {},
                                false});
            } else {
                // Every other kind, an unknown one included, drops the connection without running
                // the call.
                Send(response, {200, "application/json;charset=UTF-8", std::string(), {}, true});
            }
            // Handled means the route handler is not reached for this request.
            return httplib::Server::HandlerResponse::Handled;
        });

    // Logged once the body has been read, which happens after pre-routing.
    server.set_post_routing_handler([&state](const httplib::Request& request, httplib::Response&) {
        // A form posted to the e-waybill gateway is logged by its handler, which reads the body itself.
        if (request.path.rfind("/__sim/", 0) != 0 &&
            !(request.method == "POST" && request.path == "/router/rest"))
            state.Record(request);
    });

    // The path after /openapi/ names the API method. GET and POST go through the same Gateway call
    // with whatever parameters httplib parsed.
    server.Get(R"(/openapi/(.+))", [&state](const httplib::Request& request, httplib::Response& response) {
        Send(response, state.Gateway(request.matches[1], request.params));
    });
    server.Post(R"(/openapi/(.+))", [&state](const httplib::Request& request, httplib::Response& response) {
        Send(response, state.Gateway(request.matches[1], request.params));
    });
    // The carrier's e-waybill gateway: the request form in the query or in a form body. The body is read
    // through a content reader: cpp-httplib refuses url-encoded bodies over 8 KB when it reads them itself,
    // and ten parcels with their addresses make some 16 KB, which a real gateway takes.
    server.Get("/router/rest", [&waybills](const httplib::Request& request, httplib::Response& response) {
        // A GET carries the whole signed form in its query string.
        Send(response, waybills.Handle(request.params));
    });
    // Because the handler takes a ContentReader, httplib leaves the body for it to read, so the
    // url-encoded size limit does not apply.
    server.Post("/router/rest",
                [&waybills, &state](const httplib::Request& request, httplib::Response& response,
                                    const httplib::ContentReader& read) {
                    // The body may come in several chunks, and each one is appended in turn.
                    std::string body;
                    read([&body](const char* data, size_t length) {
                        body.append(data, length);
                        return true;
                    });
                    // A copy holds the body and its parsed fields next to the query's own, so both
                    // the log and Handle see the full form.
                    httplib::Request logged = request;
                    logged.body = body;
                    httplib::detail::parse_query_text(body, logged.params);
                    // Recorded here because the post-routing handler skips POSTs to this path.
                    state.Record(logged);
                    Send(response, waybills.Handle(logged.params));
                });
    // The OAuth and seller-page routes below pass the parameters or the Cookie header to the
    // shared state and send what it answers.
    server.Get("/auth/authorize.htm", [&state](const httplib::Request& request, httplib::Response& response) {
        Send(response, state.Authorize(request.params));
    });
    server.Post("/auth/grant", [&state](const httplib::Request& request, httplib::Response& response) {
        Send(response, state.Grant(request.params));
    });
    server.Get("/", [&state](const httplib::Request& request, httplib::Response& response) {
        Send(response, state.WorkBench(request.get_header_value("Cookie")));
    });
    server.Post("/login", [&state](const httplib::Request& request, httplib::Response& response) {
        Send(response, state.Login(request.params));
    });
    server.Post("/order/ajax_order_memo.do",
                [&state](const httplib::Request& request, httplib::Response& response) {
                    // The memo form is parsed from the raw body when httplib did not put tradeId
                    // among the params, for example a body sent without a url-encoded content
                    // type.
                    httplib::Params form = request.params;
                    if (form.find("tradeId") == form.end())
                        httplib::detail::parse_query_text(request.body, form);
                    Send(response, state.Memo(request.get_header_value("Cookie"), form));
                });
    server.Get("/order/unify_seller_detail.htm",
               [&state](const httplib::Request& request, httplib::Response& response) {
                   Send(response, state.OrderPage(request.params));
               });
    // Echoes the caller's address in brackets inside a fixed text, as an IP lookup page shows it.
    server.Get("/ip", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(
            "<html><body>您的IP地址是：[" + request.remote_addr + "] 来自：本机</body></html>",
            "text/html;charset=UTF-8");
    });
    // Banner ads and product pictures: a picture for any name asked.
    server.Get(R"(/ads/(.+)\.png)", [](const httplib::Request& request, httplib::Response& response) {
        // The name is prefixed with "ad", so an ad and a product picture with the same name come
        // out different. Ads are 200×36 and pictures 120×120.
        response.set_content(PngPicture("ad" + std::string(request.matches[1]), 200, 36), "image/png");
    });
    server.Get(R"(/pictures/(.+))", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(PngPicture(request.matches[1], 120, 120), "image/png");
    });
    // The update folder: files of --update-dir when there, else the version text of the seed.
    server.Get(R"(/update/([^/]+))",
               [&state, update_dir](const httplib::Request& request, httplib::Response& response) {
                   // The route pattern takes no slash and names with ".." are refused, so only
                   // files directly inside the update folder are read.
                   const std::string name = request.matches[1];
                   if (update_dir && name.find("..") == std::string::npos) {
                       std::ifstream file(std::string(update_dir) + "/" + name, std::ios::binary);
                       // A file that is missing or cannot be opened falls through to the version
                       // text, then to 404.
                       if (file) {
                           response.set_content(std::string(std::istreambuf_iterator<char>(file), {}),
                                                "application/octet-stream");
                           return;
                       }
                   }
                   // For example, "stable.txt" asks for the version of "stable". The name must be
                   // longer than ".txt" itself.
                   if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0) {
                       Send(response, state.UpdateVersion(name.substr(0, name.size() - 4)));
                       return;
                   }
                   // 404 with an empty body.
                   response.status = 404;
               });
    // Any path that starts with /oauth, as the redirect after authorization lands.
    server.Get(R"(/oauth.*)", [&state](const httplib::Request& request, httplib::Response& response) {
        Send(response, state.RedirectLanding(request.params));
    });

    // The /__sim/ endpoints are not recorded in the request log, so reading or clearing the log
    // does not change it.
    server.Get("/__sim/requests", [&state](const httplib::Request&, httplib::Response& response) {
        response.set_content(state.Requests(), "application/json;charset=UTF-8");
    });
    server.Get("/__sim/orders", [&state](const httplib::Request&, httplib::Response& response) {
        response.set_content(state.Orders(), "application/json;charset=UTF-8");
    });
    server.Get("/__sim/waybills", [&waybills](const httplib::Request&, httplib::Response& response) {
        response.set_content(waybills.State(), "application/json;charset=UTF-8");
    });
    server.Get("/__sim/waybill-balance",
               [&waybills](const httplib::Request& request, httplib::Response& response) {
                   // get_param_value gives an empty string for a missing parameter, and atol turns
                   // that into a balance of 0.
                   waybills.SetBalance(request.get_param_value("cp_code"),
                                       std::atol(request.get_param_value("balance").c_str()));
                   response.set_content("{}", "application/json");
               });
    server.Get("/__sim/waybill-answer",
               [&waybills](const httplib::Request& request, httplib::Response& response) {
                   waybills.SetAnswerFault(request.get_param_value("kind"));
                   response.set_content("{}", "application/json");
               });
    server.Delete("/__sim/requests", [&state](const httplib::Request&, httplib::Response& response) {
        state.ClearRequests();
        response.set_content("{}", "application/json");
    });
    // "random" sets the three random fault rates, and the token kinds expire or revoke the tokens
    // of one login. Any other kind is armed as a fault with its delay in ms, for count gateway
    // calls (1 by default).
    const auto arm_fault = [&state](const httplib::Request& request, httplib::Response& response) {
        const std::string kind = request.get_param_value("kind");
        if (kind == "random") {
            state.SetRandomFaults(std::atoi(request.get_param_value("drop").c_str()),
                                  std::atoi(request.get_param_value("error").c_str()),
                                  std::atoi(request.get_param_value("malformed").c_str()));
        } else if (kind == "expire-tokens" || kind == "revoke-tokens") {
            state.ExpireTokens(kind == "revoke-tokens", request.get_param_value("login"));
        } else {
            const int count =
                request.has_param("count") ? std::atoi(request.get_param_value("count").c_str()) : 1;
            state.ArmFault({kind, std::atoi(request.get_param_value("ms").c_str()), count});
        }
        response.set_content("{}", "application/json");
    };
    // Adds count paid orders (1 by default) and answers how many arrived.
    const auto arrive = [&state](const httplib::Request& request, httplib::Response& response) {
        const int count =
            request.has_param("count") ? std::atoi(request.get_param_value("count").c_str()) : 1;
        response.set_content("{\"arrived\":" + std::to_string(state.ArriveOrders(count)) + "}",
                             "application/json");
    };
    server.Get("/__sim/arrive", arrive);
    server.Get("/__sim/fault", arm_fault);
    server.Post("/__sim/fault", arm_fault);

    if (arriving_seconds > 0) {
        // Detached, and never stops: one order per period until the process ends. It uses state by
        // reference, so state must live until exit.
        std::thread([&state, arriving_seconds] {
            for (;;) {
                std::this_thread::sleep_for(std::chrono::seconds(arriving_seconds));
                state.ArriveOrders(1);
            }
        }).detach();
    }
    if (!server.bind_to_port("127.0.0.1", port)) {
        std::fprintf(stderr, "platform-sim: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    // Printed only after bind, so a test that waits for this line can connect at once. The flush
    // pushes it through a piped stdout, which would otherwise hold it in its buffer.
    std::printf("listening %d\n", port);
    std::fflush(stdout);
    // listen_after_bind blocks for as long as the server runs.
    return server.listen_after_bind() ? 0 : 1;
}
