// Posts of a site: list, show, create, update, delete.
#include <cctype>

#include "handlers.hpp"
#include "json_body.hpp"
#include "state.hpp"

namespace veltrane::devserver {
namespace {

// Members the service sets itself; a client's values for them are dropped.
const char* const kOwnMembers[] = {"id", "site_id", "created_at", "updated_at"};

// Both create and update read their body through this, so neither can pass on an id, a site or a
// timestamp chosen by the client.
json bodyObject(const Call& call) {
    std::optional<json> body = parseJsonBody(call.request.body);
    if (!body || !body->is_object()) throw Refusal(422, "Request body must be a JSON object");
    for (const char* member : kOwnMembers) body->erase(member);
    return *body;
}

// An absent member passes, but an explicit null is refused, since null is not a string.
void checkText(const json& fields, const char* member) {
    const auto it = fields.find(member);
    if (it != fields.end() && !it->is_string()) throw Refusal(422, std::string(member) + " must be a string");
}

// The members a client may set, checked for their kinds.
void checkFields(const json& fields) {
    const auto title = fields.find("title");
    // is_string has to come first, because get_ref throws on a value of another kind.
    if (title != fields.end() && (!title->is_string() || title->get_ref<const std::string&>().empty())) {
        throw Refusal(422, "title must be a non-empty string");
    }
    checkText(fields, "slug");
    checkText(fields, "body");
    const auto status = fields.find("status");
    // A value that is not a string equals none of the three and is refused as well.
    if (status != fields.end() && *status != "draft" && *status != "published" && *status != "archived") {
        throw Refusal(422, "status must be one of draft, published, archived");
    }
}

// "Hello, World!" -> "hello-world".
std::string slugOf(const std::string& title) {
    // In "Hello, World!" the comma adds a dash, the space adds none because one is already there,
    // and the final "!" adds one that is trimmed at the end.
    std::string slug;
    for (const char c : title) {
        const auto u = static_cast<unsigned char>(c);
        // The 0x80 bound keeps the slug ASCII whatever the locale: the bytes of an accented UTF-8
        // letter count as separators.
        if (std::isalnum(u) != 0 && u < 0x80) {
            slug.push_back(static_cast<char>(std::tolower(u)));
        } else if (!slug.empty() && slug.back() != '-') {
            slug.push_back('-');
        }
    }
    while (!slug.empty() && slug.back() == '-') slug.pop_back();
    // A title without ASCII letters or digits, such as "!!!", leaves nothing over.
    return slug.empty() ? "post" : slug;
}

std::int64_t postId(const Call& call) { return pathId(call.pathParam("post_id"), "Post"); }

Refusal postNotFound() { return Refusal(404, "Post not found"); }

}  // namespace

Answer listPosts(const Call& call) {
    const Site& site = siteOf(call);
    const Paging paging = pagingOf(call.request);
    const std::string search = call.request.param("search").value_or("");
    return pageAnswer(call.state.posts.list(site.id, search, paging));
}

Answer getPost(const Call& call) {
    const Site& site = siteOf(call);
    std::optional<json> post = call.state.posts.get(site.id, postId(call));
    if (!post) throw postNotFound();
    return jsonAnswer(200, *post);
}

Answer createPost(const Call& call) {
    const Site& site = siteOf(call);
    json fields = bodyObject(call);
    // Checked here and not in checkFields, because an update may leave the title out.
    if (!fields.contains("title")) throw Refusal(422, "title is required");
    // Must run before the slug is made: it ensures that title is a string, which get requires.
    checkFields(fields);
    // Only an absent slug is derived; one the client sent is kept, even when empty.
    if (!fields.contains("slug")) fields["slug"] = slugOf(fields["title"].get<std::string>());
    if (!fields.contains("body")) fields["body"] = "";
    if (!fields.contains("status")) fields["status"] = "draft";
    return jsonAnswer(201, call.state.posts.create(site.id, fields));
}

Answer updatePost(const Call& call) {
    const Site& site = siteOf(call);
    const std::int64_t id = postId(call);
    // Holds just what the client sent: no member is required, no default is filled in, and a new
    // title does not bring a new slug from here.
    const json changes = bodyObject(call);
    checkFields(changes);
    std::optional<json> post = call.state.posts.update(site.id, id, changes);
    if (!post) throw postNotFound();
    return jsonAnswer(200, *post);
}

Answer deletePost(const Call& call) {
    const Site& site = siteOf(call);
    // The 404 is thrown when nothing was removed, so deleting the same post twice fails the second
    // time.
    if (!call.state.posts.remove(site.id, postId(call))) throw postNotFound();
    return emptyAnswer();
}

}  // namespace veltrane::devserver
