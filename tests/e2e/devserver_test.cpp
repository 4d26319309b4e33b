// The local dev service over real HTTP on 127.0.0.1: flags, sign-in, bearer checks, sites,
// posts, media, the OpenAPI document, the fault and request-record switches, limits, stopping.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "devserver.hpp"

namespace veltrane::testing {
namespace {

using nlohmann::json;

// Holds its own copy of an answer, so it stays usable after the client and its result are gone.
struct Reply {
    int status = 0;  // 0: no answer
    std::string body;
    httplib::Headers headers;

    // Throws if the body is not JSON, an empty one included, so it suits answers that are known to
    // carry a document.
    json value() const { return json::parse(body); }
    // Header names match in any letter case. A missing header reads as an empty string, so
    // comparing with "" also checks that a header was not sent.
    std::string header(const std::string& name) const {
        const auto it = headers.find(name);
        return it == headers.end() ? "" : it->second;
    }
};

Reply replyOf(const httplib::Result& result) {
    // A result without a response must not be dereferenced. Status 0 then makes the caller's
    // status check fail in the ordinary way.
    if (!result) return {};
    return {result->status, result->body, result->headers};
}

// Waits until process has ended; false if it is still there after a generous while.
bool ended(BackgroundProcess& process) {
    // The steady clock is used because changes to the system time cannot shorten or stretch the
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (process.running()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The titles, or names, of a list answer in order.
std::vector<std::string> namesOf(const json& list, const std::string& member) {
    // Both at() and get() throw when an item lacks the member or holds something other than a
    // string, which fails the test instead of shortening the list.
    std::vector<std::string> names;
    for (const json& item : list) names.push_back(item.at(member).get<std::string>());
    return names;
}

// Gives each test a fresh server process and a token from it, so posts, media, faults and records
// do not carry over. The helpers build on one another: call adds the token to send, postJson goes
// through call, and control uses send without a token.
class Devserver : public ::testing::Test {
protected:
    void SetUp() override { start({}); }

    void TearDown() override {
        // The process has to end before its log is read, since sanitizers write some reports, such
        // as leaks, at exit.
        server_->process().stop();
        // In sanitizer builds a report in the log is a failure of the server itself.
        EXPECT_EQ(server_->log().find("Sanitizer"), std::string::npos) << server_->log();
    }

    void start(const std::vector<std::string>& args) {
        // A test may call start again to get other flags. The old process is stopped first, and
        // the token is then fetched anew because the one held came from that process.
        if (server_) server_->process().stop();
        server_ = std::make_unique<DevServer>(args);
        token_ = login("demo", "demo");
    }

    // Each call builds a new client, so no connection or setting passes from one request to the
    // next. The ten seconds leave room for delayed answers while still ending a hung one.
    httplib::Client client() const {
        httplib::Client c("127.0.0.1", server_->port());
        c.set_read_timeout(std::chrono::seconds(10));
        return c;
    }

    Reply send(const std::string& method, const std::string& path, const std::string& body = "",
               const std::string& contentType = "", const std::string& token = "") const {
        // The request is put together by hand so that any method can be sent, including ones a
        // path does not serve. An empty token or content type means that the header is left out
        // altogether.
        httplib::Request request;
        request.method = method;
        request.path = path;
        if (!token.empty()) request.set_header("Authorization", "Bearer " + token);
        if (!contentType.empty()) request.set_header("Content-Type", contentType);
        request.body = body;
        return replyOf(client().send(request));
    }

    // With the signed-in token.
    Reply call(const std::string& method, const std::string& path, const std::string& body = "",
               const std::string& contentType = "") const {
        return send(method, path, body, contentType, token_);
    }

    Reply postJson(const std::string& path, const json& body) const {
        return call("POST", path, body.dump(), "application/json");
    }

    Reply upload(const std::string& path, const httplib::MultipartFormDataItems& items) const {
        // The client writes the multipart body and its boundary itself, which is why no content
        // type is given here.
        return replyOf(client().Post(path, {{"Authorization", "Bearer " + token_}}, items));
    }

    std::string login(const std::string& username, const std::string& password) const {
        const httplib::Params form = {{"username", username}, {"password", password}, {"grant_type", "password"}};
        const Reply reply = replyOf(client().Post("/auth/login", form));
        // A refused sign-in gives an empty token instead of an error, and send then leaves out the
        // Authorization header, so later calls show up as 401.
        return reply.status == 200 ? reply.value().at("access_token").get<std::string>() : "";
    }

    Reply control(const std::string& method, const std::string& path, const json& body = nullptr) const {
        // A null body means no body and no content type. An empty array is not null and is sent as
        // "[]", which the list of refused fault rules relies on.
        return send(method, path, body.is_null() ? "" : body.dump(), body.is_null() ? "" : "application/json");
    }

    // Empty until the first start, which is why start checks it before stopping anything.
    std::unique_ptr<DevServer> server_;
    std::string token_;
};

TEST(DevserverFlags, StartLineNamesTheAddressAndTheCredentials) {
    // The password holds a space, &, = and +, the characters that form encoding changes. The start
    // line shows them as they are, while the form below sends them as +, %26, %3D and %2B.
    DevServer server({"--username", "alice", "--password", "s3cret &=+"});
    EXPECT_EQ(server.startLine(), "veltrane-devserver listening on http://127.0.0.1:" + std::to_string(server.port()) +
                                      " (username: alice, password: s3cret &=+)\n");
    httplib::Client client("127.0.0.1", server.port());
    const std::string form = "application/x-www-form-urlencoded";
    const Reply alice =
        replyOf(client.Post("/auth/login", "grant_type=password&password=s3cret+%26%3D%2B&username=alice", form));
    EXPECT_EQ(alice.status, 200) << alice.body;
    // Credentials given by flag replace the default pair; demo no longer signs in.
    EXPECT_EQ(replyOf(client.Post("/auth/login", "grant_type=password&password=demo&username=demo", form)).status, 401);
}

TEST(DevserverFlags, RefusesBadFlagsAndNonLoopbackHosts) {
    // Values are given both as a separate argument and after "=". In the "-1" case the text after
    // --port is taken as its value despite the leading dash, so the complaint is about the number
    // and not about an unknown flag.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--host", "0.0.0.0"}, "--host must be a loopback address"},
        {{"--host", "192.168.1.10"}, "--host must be a loopback address"},
        {{"--host", "::"}, "--host must be a loopback address"},
        {{"--host=example.com"}, "--host must be a loopback address"},
        {{"--port", "65536"}, "--port must be a whole number from 0 to 65535"},
        {{"--port", "-1"}, "--port must be a whole number"},
        {{"--port"}, "--port needs a value"},
        {{"--username", ""}, "--username must not be empty"},
        {{"--max-body-mb", "0"}, "--max-body-mb must be a whole number of megabytes"},
        {{"--quiet=yes"}, "--quiet takes no value"},
        {{"--bogus"}, "unknown flag: --bogus"},
    };
    for (const auto& [args, message] : cases) {
        const ProcessResult r = runProgram(devserverBinary(), args);
        // Bad flags end with code 2 and leave standard output empty. The message is searched for
        // within the error text, so other text may stand around it.
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    }
    const ProcessResult help = runProgram(devserverBinary(), {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--max-media-mb N"), std::string::npos);
}

TEST(DevserverFlags, APortInUseIsAnError) {
    DevServer first;
    // Declared before the second process so that it is destroyed after it: the directory with the
    // log outlives the program writing there.
    TempDir dir;
    BackgroundProcess second(devserverBinary(), {"--port", std::to_string(first.port())}, {}, "", dir.path() + "/log");
    ASSERT_TRUE(ended(second)) << "a second server shares port " << first.port();
    EXPECT_EQ(readFile(dir.path() + "/log"),
              "veltrane-devserver: cannot listen on 127.0.0.1 port " + std::to_string(first.port()) + "\n");
    httplib::Client client("127.0.0.1", first.port());
    // The failed second start must not have disturbed the first server.
    EXPECT_EQ(replyOf(client.Get("/openapi.json")).status, 200);
}

TEST_F(Devserver, SignInAnswers) {
    const std::string form = "application/x-www-form-urlencoded";
    struct Case {
        std::string body, contentType;
        int status;
        std::string detail;
    };
    // An empty field counts as missing, as "username=" shows. The JSON body is not read as a form,
    // so all three fields are missing, and the answer names username, the first one looked for.
    const std::vector<Case> cases = {
        {"grant_type=password&password=wrong&username=demo", form, 401, "Invalid credentials"},
        {"grant_type=password&password=demo&username=root", form, 401, "Invalid credentials"},
        {"grant_type=password&username=demo", form, 422, "Missing form field: password"},
        {"password=demo&username=demo", form, 422, "Missing form field: grant_type"},
        {"grant_type=password&password=demo&username=", form, 422, "Missing form field: username"},
        {"grant_type=client_credentials&password=demo&username=demo", form, 400,
         "Unsupported grant_type: client_credentials"},
        {R"({"username":"demo","password":"demo","grant_type":"password"})", "application/json", 422,
         "Missing form field: username"},
    };
    for (const Case& c : cases) {
        const Reply reply = send("POST", "/auth/login", c.body, c.contentType);
        EXPECT_EQ(reply.status, c.status) << c.body;
        EXPECT_EQ(reply.value(), json({{"detail", c.detail}})) << c.body;
        EXPECT_EQ(reply.header("Content-Type"), "application/json");
    }
    const Reply good = send("POST", "/auth/login", "grant_type=password&password=demo&username=demo", form);
    ASSERT_EQ(good.status, 200);
    EXPECT_EQ(good.value().at("token_type"), "bearer");
    const std::string token = good.value().at("access_token").get<std::string>();
    // Tokens are 64 lower-case hexadecimal digits, and signing in again gives a different one than
    // SetUp received.
    EXPECT_TRUE(std::regex_match(token, std::regex("[0-9a-f]{64}"))) << token;
    EXPECT_NE(token, token_);
    EXPECT_EQ(send("GET", "/auth/currentuser", "", "", token).value().at("username"), "demo");
}

TEST_F(Devserver, EveryOperationButSignInAndTheDocumentNeedsAToken) {
    const std::vector<std::pair<std::string, std::string>> operations = {
        {"GET", "/auth/currentuser"},  {"GET", "/sites/"},          {"GET", "/sites/blog"},
        {"GET", "/blog/posts/"},       {"POST", "/blog/posts/"},    {"GET", "/blog/posts/1"},
        {"PATCH", "/blog/posts/1"},    {"DELETE", "/blog/posts/1"}, {"GET", "/blog/media/"},
        {"POST", "/blog/media/"},      {"GET", "/blog/media/1"},    {"DELETE", "/blog/media/1"},
        {"GET", "/blog/media/1/file"}, {"GET", "/blog/folders/"},
    };
    // Fourteen operations with five Authorization values each make 70 requests. The real token
    // with a "0" added shows that a matching beginning is not enough.
    for (const auto& [method, path] : operations) {
        for (const std::string& authorization :
             std::vector<std::string>{"", "Bearer wrong", "Basic ZGVtbzpkZW1v", "Bearer " + token_ + "0", "Bearer"}) {
            // Built here instead of through send, which can form Bearer headers only.
            httplib::Request request;
            request.method = method;
            request.path = path;
            if (!authorization.empty()) request.set_header("Authorization", authorization);
            const Reply reply = replyOf(client().send(request));
            EXPECT_EQ(reply.status, 401) << method << " " << path << " " << authorization;
            EXPECT_EQ(reply.body, R"({"detail":"Not authenticated"})");
            EXPECT_EQ(reply.header("WWW-Authenticate"), "Bearer");
        }
    }
    // Nothing was deleted, and the scheme's letter case does not matter.
    httplib::Request request;
    // Post 1 was the target of refused DELETE requests above, so finding it proves that the check
    // comes before the operation.
    request.method = "GET";
    request.path = "/blog/posts/1";
    request.set_header("Authorization", "bearer " + token_);
    EXPECT_EQ(replyOf(client().send(request)).status, 200);
    EXPECT_EQ(send("GET", "/openapi.json").status, 200);
    const json user = call("GET", "/auth/currentuser").value();
    EXPECT_EQ(user.at("username"), "demo");
    EXPECT_EQ(user.at("id"), 1);
}

TEST_F(Devserver, SitesByIdentifierOrId) {
    const Reply list = call("GET", "/sites/");
    ASSERT_EQ(list.status, 200);
    EXPECT_EQ(namesOf(list.value(), "identifier"), (std::vector<std::string>{"blog", "docs"}));
    // An unknown site and an unknown path are told apart by their text: /sites/3 fits a served
    // path and gives "Site not found", while /sites/a/b fits none and gives "Not Found".
    const std::vector<std::tuple<std::string, int, std::string>> cases = {
        {"/sites/blog", 200, "blog"},           {"/sites/1", 200, "blog"},
        {"/sites/docs", 200, "docs"},           {"/sites/2", 200, "docs"},
        {"/sites/nope", 404, "Site not found"}, {"/sites/3", 404, "Site not found"},
        {"/sites/a/b", 404, "Not Found"},
    };
    for (const auto& [path, status, expected] : cases) {
        const Reply reply = call("GET", path);
        EXPECT_EQ(reply.status, status) << path;
        // The three-argument rows share one text column: it is the identifier when the status is
        // 200 and the detail otherwise. A member that is absent reads as "" and fails the
        // comparison.
        EXPECT_EQ(reply.value().value(status == 200 ? "identifier" : "detail", ""), expected) << path;
    }
    EXPECT_EQ(list.value()[0], call("GET", "/sites/blog").value());
}

TEST_F(Devserver, PostsCreateShowUpdateDelete) {
    // The id and site_id sent here are ignored without an error. The server assigns the id, and
    // the site comes from the path: docs is site 2, although the body says 1.
    const Reply created =
        postJson("/docs/posts/",
                 {{"title", "First draft"}, {"body", "Hello"}, {"tags", {"a", "b"}}, {"id", 999}, {"site_id", 1}});
    ASSERT_EQ(created.status, 201) << created.body;
    const json post = created.value();
    const std::string path = "/docs/posts/" + std::to_string(post.at("id").get<long>());
    EXPECT_NE(post.at("id"), 999);
    EXPECT_EQ(post.at("site_id"), 2);
    EXPECT_EQ(post.at("slug"), "first-draft");
    EXPECT_EQ(post.at("status"), "draft");
    EXPECT_EQ(post.at("tags"), json({"a", "b"}));
    EXPECT_EQ(post.at("created_at"), post.at("updated_at"));
    EXPECT_EQ(call("GET", path).value(), post);
    // The id exists, but under docs. Posts are looked up within the site of the path, so blog does
    // not find it.
    EXPECT_EQ(call("GET", "/blog/posts/" + std::to_string(post.at("id").get<long>())).status, 404);

    const Reply updated = call("PATCH", path, R"({"title":"Final","status":"published","id":5})", "application/json");
    ASSERT_EQ(updated.status, 200) << updated.body;
    // Starting from the created post proves that nothing else changed: the slug stays
    // "first-draft" under the new title, and the id of 5 is ignored. The new time cannot be known
    // in advance, so it is taken from the answer.
    json expected = post;
    expected["title"] = "Final";
    expected["status"] = "published";
    expected["updated_at"] = updated.value().at("updated_at");
    EXPECT_EQ(updated.value(), expected);
    EXPECT_EQ(call("GET", path).value(), expected);

    const Reply deleted = call("DELETE", path);
    EXPECT_EQ(deleted.status, 204);
    EXPECT_EQ(deleted.body, "");
    for (const std::string method : {"GET", "PATCH", "DELETE"}) {
        // PATCH gets a valid empty object, so that the missing post is the sole reason for an
        // error.
        const Reply gone = call(method, path, method == "PATCH" ? "{}" : "", "application/json");
        EXPECT_EQ(gone.status, 404) << method;
        EXPECT_EQ(gone.value(), json({{"detail", "Post not found"}}));
    }
    // An id that is not a number is a malformed request, 422, whereas a number without a post
    // gives 404.
    EXPECT_EQ(call("GET", "/docs/posts/abc").status, 422);
    EXPECT_EQ(call("GET", "/nosite/posts/").value(), json({{"detail", "Site not found"}}));
    EXPECT_EQ(postJson("/nosite/posts/", {{"title", "x"}}).status, 404);
}

TEST_F(Devserver, PostBodiesThatAreRefused) {
    // The row of 100000 open brackets is nested very deeply and never closed; it must get the same
    // plain answer as other text that is not JSON.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[1]", "Request body must be a JSON object"},
        {R"("text")", "Request body must be a JSON object"},
        {"not json", "Request body must be a JSON object"},
        {"", "Request body must be a JSON object"},
        {std::string(100000, '['), "Request body must be a JSON object"},
        {"{}", "title is required"},
        {R"({"title":5})", "title must be a non-empty string"},
        {R"({"title":""})", "title must be a non-empty string"},
        {R"({"title":"x","body":[]})", "body must be a string"},
        {R"({"title":"x","status":"gone"})", "status must be one of draft, published, archived"},
    };
    for (const auto& [body, detail] : cases) {
        const Reply reply = call("POST", "/docs/posts/", body, "application/json");
        // Cutting the body to 20 characters keeps a failure of the bracket case readable.
        EXPECT_EQ(reply.status, 422) << body.substr(0, 20);
        EXPECT_EQ(reply.value(), json({{"detail", detail}})) << body.substr(0, 20);
    }
    // The docs site starts without posts, so an empty list shows that no refused body was stored.
    EXPECT_EQ(call("GET", "/docs/posts/").value(), json::array());
}

TEST_F(Devserver, PostListsPageAndSearch) {
    const std::vector<std::string> all = {"Alpha 1", "Alpha 2", "Alpha 3", "Beta", "Gamma"};
    // Only Gamma has a body text, and its "alpha" is lower case. A search that finds it therefore
    // looks into bodies as well as titles and ignores letter case.
    for (const std::string& title : all) {
        ASSERT_EQ(
            postJson("/docs/posts/", {{"title", title}, {"body", title == "Gamma" ? "an alpha inside" : ""}}).status,
            201);
    }
    struct Case {
        std::string query;
        std::vector<std::string> titles;
        std::string total;
    };
    // Page 2 of size 2 holds items 3 and 4, page 3 the fifth, and page 4 is an empty list, not an
    // error. The total counts the matches before paging: alpha matches four posts, so its second
    // page shows two titles but reports 4.
    const std::vector<Case> cases = {
        {"", all, "5"},
        {"?", all, "5"},
        {"?page=2&size=2", {"Alpha 3", "Beta"}, "5"},
        {"?page=3&size=2", {"Gamma"}, "5"},
        {"?page=4&size=2", {}, "5"},
        {"?search=ALPHA", {"Alpha 1", "Alpha 2", "Alpha 3", "Gamma"}, "4"},
        {"?page=2&search=alpha&size=2", {"Alpha 3", "Gamma"}, "4"},
        {"?search=a%203", {"Alpha 3"}, "1"},
        {"?search=zzz", {}, "0"},
    };
    for (const Case& c : cases) {
        const Reply reply = call("GET", "/docs/posts/" + c.query);
        ASSERT_EQ(reply.status, 200) << c.query;
        EXPECT_EQ(namesOf(reply.value(), "title"), c.titles) << c.query;
        EXPECT_EQ(reply.header("X-Total-Count"), c.total) << c.query;
    }
    // Pages and sizes start at 1. Values out of range are refused instead of being moved to the
    // nearest allowed one, and a size without a value is not treated as left out.
    for (const std::string query : {"page=0", "size=0", "page=abc", "size=1001", "page=-1", "size="}) {
        EXPECT_EQ(call("GET", "/docs/posts/?" + query).status, 422) << query;
    }
    // The blog starts with posts of its own.
    const json seeded = call("GET", "/blog/posts/").value();
    // Without this check an empty list would let the loop below pass without comparing anything.
    ASSERT_FALSE(seeded.empty());
    for (const json& post : seeded) EXPECT_EQ(post.at("site_id"), 1);
}

TEST_F(Devserver, MediaUploadListFiltersAndDelete) {
    // The length is given because the text contains a zero byte: without it the string would end
    // after 8 of the 11 bytes.
    const std::string png("\x89PNG\r\n\x1a\n\0\x01\x02", 11);
    struct Upload {
        httplib::MultipartFormDataItems items;
        std::string name, contentType, fileType;
    };
    // The files are all sent as application/octet-stream, so the expected types must come from the
    // file name, where the case of ".MP4" does not matter. Without a name field the file name
    // serves as the name, and an empty file is accepted.
    const std::vector<Upload> uploads = {
        {{{"file", png, "photo.png", "application/octet-stream"},
          {"name", "Photo", "", ""},
          {"title", "A photo", "", ""},
          {"alt_text", "pixels", "", ""},
          {"folder_id", "2", "", ""}},
         "Photo",
         "image/png",
         "image"},
        {{{"file", "frames", "clip.MP4", "application/octet-stream"}}, "clip.MP4", "video/mp4", "video"},
        {{{"file", "%PDF", "notes.pdf", "application/octet-stream"}, {"folder_id", "3", "", ""}},
         "notes.pdf",
         "application/pdf",
         "pdf"},
        {{{"file", "ID3", "song.mp3", "application/octet-stream"}, {"folder_id", "1", "", ""}},
         "song.mp3",
         "audio/mpeg",
         "audio"},
        {{{"file", "", "data.bin", "application/octet-stream"}, {"description", "empty", "", ""}},
         "data.bin",
         "application/octet-stream",
         "other"},
    };
    std::vector<json> items;
    for (const Upload& u : uploads) {
        const Reply reply = upload("/blog/media/", u.items);
        // Stops the test here, since the lines below pick items by their position in the uploads.
        // The file must likewise stay the first part of each upload, because its content and file
        // name are read from there.
        ASSERT_EQ(reply.status, 201) << reply.body;
        items.push_back(reply.value());
        EXPECT_EQ(items.back().at("name"), u.name);
        EXPECT_EQ(items.back().at("content_type"), u.contentType);
        EXPECT_EQ(items.back().at("file_type"), u.fileType);
        EXPECT_EQ(items.back().at("size"), u.items[0].content.size());
        EXPECT_EQ(items.back().at("filename"), u.items[0].filename);
    }
    EXPECT_EQ(items[0].at("title"), "A photo");
    EXPECT_EQ(items[0].at("alt_text"), "pixels");
    // Fields that were not sent are present as null, not absent.
    EXPECT_EQ(items[0].at("description"), nullptr);
    EXPECT_EQ(items[0].at("folder_id"), 2);
    EXPECT_EQ(items[1].at("folder_id"), nullptr);
    EXPECT_EQ(items[4].at("description"), "empty");

    const std::string photo = "/blog/media/" + std::to_string(items[0].at("id").get<long>());
    const Reply file = call("GET", photo + "/file");
    // The comparison covers the zero byte too, so it would catch a download cut short at that
    // point.
    EXPECT_EQ(file.body, png);
    EXPECT_EQ(file.header("Content-Type"), "image/png");
    EXPECT_EQ(call("GET", photo).value(), items[0]);

    // Folder 2 lies below folder 1 and folder 3 does not: asking for 1 with subfolders adds Photo
    // but not notes.pdf. Results keep the order of upload, filters given together must all match,
    // and "pixels" is found through the alternative text.
    const std::vector<std::pair<std::string, std::vector<std::string>>> lists = {
        {"", {"Photo", "clip.MP4", "notes.pdf", "song.mp3", "data.bin"}},
        {"?file_type=image", {"Photo"}},
        {"?file_type=VIDEO", {"clip.MP4"}},
        {"?folder_id=1", {"song.mp3"}},
        {"?folder_id=1&include_subfolders=true", {"Photo", "song.mp3"}},
        {"?folder_id=1&include_subfolders=false", {"song.mp3"}},
        {"?folder_id=2&include_subfolders=true", {"Photo"}},
        {"?search=PHO", {"Photo"}},
        {"?search=notes", {"notes.pdf"}},
        {"?search=pixels", {"Photo"}},
        {"?page=2&size=2", {"notes.pdf", "song.mp3"}},
        {"?file_type=image&folder_id=3", {}},
    };
    for (const auto& [query, names] : lists) {
        const Reply reply = call("GET", "/blog/media/" + query);
        ASSERT_EQ(reply.status, 200) << query;
        EXPECT_EQ(namesOf(reply.value(), "name"), names) << query;
    }
    for (const std::string query : {"file_type=zip", "folder_id=x", "include_subfolders=maybe", "size=0"}) {
        EXPECT_EQ(call("GET", "/blog/media/?" + query).status, 422) << query;
    }
    // The uploads went to blog, so the other site must still be empty.
    EXPECT_EQ(call("GET", "/docs/media/").value(), json::array());

    EXPECT_EQ(call("DELETE", photo).status, 204);
    EXPECT_EQ(call("GET", photo).value(), json({{"detail", "Media not found"}}));
    EXPECT_EQ(call("GET", photo + "/file").status, 404);
    EXPECT_EQ(call("DELETE", photo).status, 404);
    EXPECT_EQ(call("GET", "/blog/media/").value().size(), 4u);
}

TEST_F(Devserver, MediaUploadsThatAreRefused) {
    // Folder 9 is a proper number without a folder, while "one" is no number at all; the two give
    // different messages.
    const std::vector<std::pair<httplib::MultipartFormDataItems, std::string>> cases = {
        {{{"name", "no file", "", ""}}, "Missing multipart part: file"},
        {{{"file", "x", "a.png", ""}, {"folder_id", "9", "", ""}}, "Folder not found"},
        {{{"file", "x", "a.png", ""}, {"folder_id", "one", "", ""}}, "folder_id must be a positive whole number"},
    };
    for (const auto& [items, detail] : cases) {
        const Reply reply = upload("/blog/media/", items);
        EXPECT_EQ(reply.status, 422) << detail;
        EXPECT_EQ(reply.value(), json({{"detail", detail}}));
    }
    // A JSON body instead of a multipart one is refused with 422 too, but an unknown site is
    // reported as 404.
    EXPECT_EQ(postJson("/blog/media/", {{"name", "x"}}).status, 422);
    EXPECT_EQ(upload("/nosite/media/", {{"file", "x", "a.png", ""}}).status, 404);
    EXPECT_EQ(call("GET", "/blog/media/").value(), json::array());
}

TEST_F(Devserver, OpenapiDocumentListsEveryServedPath) {
    const Reply reply = send("GET", "/openapi.json");
    ASSERT_EQ(reply.status, 200);
    const json document = reply.value();
    EXPECT_EQ(document.at("openapi"), "3.1.0");
    EXPECT_TRUE(document.at("info").is_object());
    // The methods must be written in alphabetical order, because the loop below meets them in the
    // sorted order of the JSON object. The maps are compared as a whole, so a path or method
    // missing on either side fails the test.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"/auth/login", {"post"}},
        {"/auth/currentuser", {"get"}},
        {"/openapi.json", {"get"}},
        {"/sites/", {"get"}},
        {"/sites/{site_id}", {"get"}},
        {"/{site}/posts/", {"get", "post"}},
        {"/{site}/posts/{post_id}", {"delete", "get", "patch"}},
        {"/{site}/media/", {"get", "post"}},
        {"/{site}/media/{media_id}", {"delete", "get"}},
        {"/{site}/media/{media_id}/file", {"get"}},
        {"/{site}/folders/", {"get"}},
    };
    std::map<std::string, std::vector<std::string>> found;
    for (const auto& [path, item] : document.at("paths").items()) {
        for (const auto& [method, operation] : item.items()) {
            found[path].push_back(method);
            EXPECT_FALSE(operation.at("summary").get<std::string>().empty()) << method << " " << path;
        }
    }
    EXPECT_EQ(found, expected);
}

TEST_F(Devserver, UnknownPathsAndMethods) {
    // A path that is not served gives 404 whatever the method. A served path with the wrong method
    // gives 405 and lists the allowed ones, and the order within that list is compared as well.
    const std::vector<std::tuple<std::string, std::string, int, std::string>> cases = {
        {"GET", "/nothing", 404, ""},
        {"GET", "/", 404, ""},
        {"GET", "/blog/posts/1/extra", 404, ""},
        {"POST", "/_other", 404, ""},
        {"PUT", "/sites/", 405, "GET"},
        {"DELETE", "/sites/blog", 405, "GET"},
        {"POST", "/openapi.json", 405, "GET"},
        {"PATCH", "/blog/posts/", 405, "GET, POST"},
        {"PUT", "/blog/posts/1", 405, "GET, PATCH, DELETE"},
        {"GET", "/auth/login", 405, "POST"},
        {"OPTIONS", "/blog/media/", 405, "GET, POST"},
    };
    for (const auto& [method, path, status, allowed] : cases) {
        const Reply reply = call(method, path);
        EXPECT_EQ(reply.status, status) << method << " " << path;
        EXPECT_EQ(reply.value(), json({{"detail", status == 404 ? "Not Found" : "Method Not Allowed"}}));
        EXPECT_EQ(reply.header("Content-Type"), "application/json");
        // For the 404 rows the expected text is empty, which checks that no Allow header offers a
        // method there.
        EXPECT_EQ(reply.header("Allow"), allowed);
    }
}

TEST_F(Devserver, FaultsAnswerInsteadUntilUsedUp) {
    // One rule with a count of 2 is a single entry in the queue, and it replaces the next two
    // answers.
    const Reply queued = control("POST", "/_faults", {{"status", 503}, {"body", R"({"detail":"busy"})"}, {"count", 2}});
    ASSERT_EQ(queued.status, 201) << queued.body;
    EXPECT_EQ(queued.value().at("faults").size(), 1u);
    for (int i = 0; i < 2; ++i) {
        const Reply reply = call("GET", "/sites/");
        EXPECT_EQ(reply.status, 503);
        EXPECT_EQ(reply.body, R"({"detail":"busy"})");
        EXPECT_EQ(reply.header("Content-Type"), "application/json");
    }
    EXPECT_EQ(call("GET", "/sites/").status, 200);
    // Requests to the control path itself do not use up rules, so the queue can be looked at
    // without changing it.
    EXPECT_EQ(control("GET", "/_faults").value(), json({{"faults", json::array()}}));

    // Rules queue up, apply to sign-in and unknown paths alike, and may set headers.
    control("POST", "/_faults", {{"status", 429}, {"headers", {{"Retry-After", "1"}}}});
    // Rules are used in the order they were added: the sign-in takes the 429 and the following
    // request the 502, after which the unknown path gives its usual 404 again.
    control("POST", "/_faults", {{"status", 502}, {"body", "<html>bad gateway</html>"}});
    // A sign-in without a form would otherwise be refused with 422. The 429 shows that the rule
    // applies before the request is looked at.
    const Reply first = send("POST", "/auth/login");
    EXPECT_EQ(first.status, 429);
    EXPECT_EQ(first.value(), json({{"detail", "Injected fault"}}));
    EXPECT_EQ(first.header("Retry-After"), "1");
    const Reply second = call("GET", "/nothing");
    EXPECT_EQ(second.status, 502);
    EXPECT_EQ(second.body, "<html>bad gateway</html>");
    // The rule named no content type, and this body is not JSON, so it goes out as plain text; the
    // JSON body above was sent as application/json.
    EXPECT_EQ(second.header("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(call("GET", "/nothing").status, 404);

    // Clearing drops what is left.
    control("POST", "/_faults", {{"status", 500}, {"count", 5}});
    EXPECT_EQ(control("DELETE", "/_faults").status, 204);
    EXPECT_EQ(call("GET", "/sites/").status, 200);

    // A rule needs a status or a delay, so a count alone is refused, and so is an unknown key.
    // Content-Length cannot be set by a rule, and a line break in the content type would start a
    // header line of its own.
    const std::vector<json> refused = {
        {{"status", 99}},
        {{"status", 600}},
        {{"status", "503"}},
        {{"count", 0}, {"status", 500}},
        {{"delay_ms", -1}},
        {{"delay_ms", 60001}},
        {{"count", 1}},
        {{"status", 500}, {"colour", "red"}},
        {{"status", 500}, {"headers", {{"Content-Length", "1"}}}},
        {{"status", 500}, {"content_type", "a\r\nb: c"}},
        json::array(),
    };
    for (const json& rule : refused) EXPECT_EQ(control("POST", "/_faults", rule).status, 422) << rule.dump();
    // A refused rule must leave nothing behind, or it would change the answer to some later
    // request.
    EXPECT_EQ(control("GET", "/_faults").value(), json({{"faults", json::array()}}));
}

TEST_F(Devserver, DelaysHoldTheAnswerBack) {
    // A delay without a status answers normally, late.
    control("POST", "/_faults", {{"delay_ms", 50}});
    const Reply late = call("GET", "/sites/docs");
    EXPECT_EQ(late.status, 200);
    EXPECT_EQ(late.value().at("identifier"), "docs");

    // A delay far longer than the client waits leaves it without an answer.
    control("POST", "/_faults", {{"delay_ms", 5000}, {"status", 504}});
    // This client waits 200 ms against a delay of 5000 ms; the one from the fixture waits ten
    // seconds and would receive the 504.
    httplib::Client impatient("127.0.0.1", server_->port());
    impatient.set_read_timeout(std::chrono::milliseconds(200));
    const httplib::Result result = impatient.Get("/sites/");
    EXPECT_FALSE(result);
    // A read error means that the connection was made and the wait for the answer ran out, which
    // sets it apart from a server that cannot be reached.
    EXPECT_EQ(result.error(), httplib::Error::Read);
    // The rule counts as used although its client gave up, so this request gets the normal answer.
    EXPECT_EQ(call("GET", "/sites/").status, 200);
}

TEST_F(Devserver, RecordsTheRequestsItAnswers) {
    // Drops the sign-in made by SetUp, which would otherwise come first and shift the positions
    // used below.
    ASSERT_EQ(control("DELETE", "/_requests").status, 204);
    call("GET", "/blog/posts/?page=2&size=5");
    call("GET", "/blog/posts/?");
    send("POST", "/auth/login", "grant_type=password&password=demo&username=demo", "application/x-www-form-urlencoded");
    upload("/blog/media/", {{"file", "12345", "a.txt", "application/octet-stream"}, {"name", "A", "", ""}});
    control("GET", "/_faults");

    const json records = control("GET", "/_requests").value();
    // Five requests were made, but the one to the fault switch is not recorded, leaving four. The
    // check stops the test here because the lines below index into the list.
    ASSERT_EQ(records.size(), 4u) << records.dump(1);
    EXPECT_EQ(records[0].at("method"), "GET");
    EXPECT_EQ(records[0].at("path"), "/blog/posts/");
    EXPECT_EQ(records[0].at("query"), "page=2&size=5");
    EXPECT_EQ(records[0].at("params"), json({{"page", "2"}, {"size", "5"}}));
    EXPECT_EQ(records[0].at("headers").at("authorization"), "Bearer " + token_);
    EXPECT_EQ(records[0].at("status"), 200);
    // The target keeps the bare "?" that was sent, while the query after it is empty.
    EXPECT_EQ(records[1].at("target"), "/blog/posts/?");
    EXPECT_EQ(records[1].at("query"), "");
    EXPECT_EQ(records[2].at("body"), "grant_type=password&password=demo&username=demo");
    // The form has 19, 13 and 13 characters in its three fields plus two "&", 47 in all.
    EXPECT_EQ(records[2].at("body_size"), 47);
    EXPECT_EQ(records[2].at("headers").at("content-type"), "application/x-www-form-urlencoded");
    // Header names are recorded in lower case, so they are looked up that way. The sign-in was
    // sent without a token and has no such entry.
    EXPECT_FALSE(records[2].at("headers").contains("authorization"));
    EXPECT_EQ(records[3].at("status"), 201);
    // A multipart upload has no body in its record. Its parts are listed instead, each with its
    // size and not its content: 5 bytes for "12345" and 1 for "A".
    EXPECT_EQ(records[3].at("body"), nullptr);
    EXPECT_EQ(records[3].at("parts"),
              json::parse(R"([{"name":"file","filename":"a.txt","content_type":"application/octet-stream","size":5},
                              {"name":"name","filename":"","content_type":"","size":1}])"));

    EXPECT_EQ(control("DELETE", "/_requests").status, 204);
    EXPECT_EQ(control("GET", "/_requests").value(), json::array());
}

TEST_F(Devserver, LimitsRefuseInsteadOfGrowing) {
    // Replaces the server from SetUp with one limited to 1 MB, counted as 1048576 bytes, for both
    // a request body and the stored media.
    start({"--max-body-mb", "1", "--max-media-mb", "1"});
    const Reply big =
        call("POST", "/docs/posts/", R"({"title":")" + std::string(1100000, 'x') + R"("})", "application/json");
    // The 1100000 letters alone are more than the 1048576 bytes allowed.
    EXPECT_EQ(big.status, 413);
    EXPECT_EQ(big.value(), json({{"detail", "Request body too large: the limit is 1048576 bytes"}}));

    // One file of 600000 bytes stays below both limits, but two would need 1200000 bytes of
    // storage. The second is therefore refused with 507, and the message counts the first one
    // alone.
    const httplib::MultipartFormDataItems file = {{"file", std::string(600000, 'm'), "m.bin", ""}};
    const Reply first = upload("/blog/media/", file);
    ASSERT_EQ(first.status, 201);
    const Reply second = upload("/blog/media/", file);
    EXPECT_EQ(second.status, 507);
    EXPECT_EQ(second.value(), json({{"detail", "Media storage is full: 600000 of 1048576 bytes used"}}));
    EXPECT_EQ(call("DELETE", "/blog/media/" + std::to_string(first.value().at("id").get<long>())).status, 204);
    // The same upload fits again, which shows that deleting gives the space back and that the
    // refused file was not counted.
    EXPECT_EQ(upload("/blog/media/", file).status, 201);
    EXPECT_EQ(call("GET", "/sites/").status, 200);
}

TEST(DevserverStop, SignalsStopItCleanlyEvenWithAnAnswerHeldBack) {
    // A new server for each signal, since the first one has ended by the time the second is tried.
    for (const int signal : {SIGINT, SIGTERM}) {
        DevServer server;
        httplib::Client client("127.0.0.1", server.port());
        ASSERT_EQ(replyOf(client.Post("/_faults", R"({"delay_ms": 30000})", "application/json")).status, 201);
        // The held request needs a thread and a client of its own, as this one goes on polling.
        // Its 60 seconds exceed the 30 second delay, so the client does not leave before the
        // signal arrives. The port is copied, so the thread needs nothing from the loop's
        // variables.
        std::thread waiting([port = server.port()] {
            httplib::Client slow("127.0.0.1", port);
            slow.set_read_timeout(std::chrono::seconds(60));
            slow.Get("/openapi.json");
        });
        // The rule is used up once the request is being held back.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Signalling earlier could reach the server before the request does, and the test would
        // then miss the case it is for. Asking for the faults does not use up the rule itself, and
        // the deadline keeps a lost request from looping forever.
        while (replyOf(client.Get("/_faults")).body != R"({"faults":[]})" &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        kill(server.process().pid(), signal);
        // The wait of ten seconds is shorter than the 30 second delay, so it succeeds only if
        // stopping cuts the held answer short.
        EXPECT_TRUE(ended(server.process()));
        // Joined once the process has ended: its connection is closed by then, so the slow client
        // returns, and its result does not matter.
        waiting.join();
        // This line in the log tells an orderly stop from a process that the signal simply killed.
        EXPECT_NE(server.log().find("veltrane-devserver stopped\n"), std::string::npos) << server.log();
        EXPECT_EQ(server.log().find("Sanitizer"), std::string::npos) << server.log();
    }
}

}  // namespace
}  // namespace veltrane::testing
