/*
 * Keeps records as items of one Secret Service collection, reached over D-Bus. Constructing the
 * store opens a session, looks for the collection and searches for the key in one batch; load,
 * save and remove then build on the paths this left in the fields. Where the service answers with
 * a prompt, followPrompt shows it and blocks until it completes or the service leaves the bus. The
 * bus is not owned and has to outlive the store.
 */
#include "keyring/secret_service.hpp"

#include <optional>
#include <vector>

#include "core/error.hpp"
#include "keyring/dbus.hpp"
#include "keyring/sd_bus_library.hpp"
#include "text/hex.hpp"

namespace veltrane::keyring {
namespace {

constexpr const char* kBusName = "org.freedesktop.secrets";
constexpr const char* kServicePath = "/org/freedesktop/secrets";
constexpr const char* kServiceInterface = "org.freedesktop.Secret.Service";
constexpr const char* kCollectionInterface = "org.freedesktop.Secret.Collection";
constexpr const char* kItemInterface = "org.freedesktop.Secret.Item";
constexpr const char* kPromptInterface = "org.freedesktop.Secret.Prompt";
constexpr std::string_view kPromptPrefix = "/org/freedesktop/secrets/prompt/";

// Reads the array of paths at the message's current position and leaves the message just past it,
// so the next value can be read. An empty array gives an empty vector.
std::vector<std::string> readObjectPaths(sd_bus_message* m, std::string_view what) {
    std::vector<std::string> paths;
    enter(m, 'a', "o", what);
    for (;;) {
        const char* path = nullptr;
        const int r = sdBus().message_read_basic(m, 'o', &path);
        if (r < 0) throw Error("unexpected reply to " + std::string(what));
        // Zero marks the end of the array; a negative result means the message holds something
        // else.
        if (r == 0) break;
        // path points into the message, so it is copied to outlive it.
        paths.emplace_back(path);
    }
    leave(m, what);
    return paths;
}

// Waits for a prompt to complete. The wait has no time limit, since a person may be typing a
// password, but ends when the service that owns the prompt leaves the bus.
class PromptWait {
public:
    // Both matches hand this to their callbacks, so the object has to stay where it is while its
    // slots live.
    PromptWait(sd_bus* bus, const std::string& prompt) : bus_(bus) {
        BusError error;
        Message reply;
        // Signals carry the sender's unique name, of the form :1.42, so the well-known name is
        // resolved first and both matches are tied to that one connection.
        check(sdBus().call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "GetNameOwner", error.get(), reply.out(), "s", kBusName),
              "GetNameOwner", &error);
        const std::string owner = readString(reply.get(), 's', "GetNameOwner");

        check(sdBus().match_signal(bus, completedSlot_.out(), owner.c_str(), prompt.c_str(), kPromptInterface,
                                   "Completed", &PromptWait::onCompleted, this),
              "watch prompt");
        // arg0 is the unique name, so the signal also comes when another process takes over the
        // well-known name at once.
        const std::string ownerGone =
            "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
            "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='" +
            owner + "'";
        check(sdBus().add_match(bus, ownerSlot_.out(), ownerGone.c_str(), &PromptWait::onOwnerChanged, this),
              "watch secret service");
    }

    // Returns the object path the prompt's result carries, if any.
    std::optional<std::string> wait() {
        // The callbacks run while processUntil dispatches messages, and they set the flags tested
        // here.
        processUntil(
            bus_, [this] { return completed_ || ownerGone_; }, "wait for prompt");
        // A completed prompt counts even if the service left right after it, so completed_ is what
        // decides.
        if (!completed_) throw Error("the secret service left the bus while its prompt was open");
        // gnome-keyring reports a prompt it could not show, having no display, as dismissed too.
        if (dismissed_) {
            throw Error(
                "the secret service prompt was dismissed or could not be shown; "
                "without a desktop, see \"ON A SERVER OR IN CI\" in man veltrane");
        }
        return resultPath_;
    }

private:
    static int onCompleted(sd_bus_message* m, void* self, sd_bus_error*) {
        auto* wait = static_cast<PromptWait*>(self);
        // sd-bus stores a boolean as an int, so a C++ bool would be too small to read into.
        int dismissed = 0;
        // A signal without a leading boolean changes no flag, and the wait goes on.
        if (sdBus().message_read_basic(m, 'b', &dismissed) < 0) return 0;
        wait->completed_ = true;
        wait->dismissed_ = dismissed != 0;
        const char* path = nullptr;
        // The result is a variant whose type depends on the operation. Only a single object path
        // is kept; the array of paths that an unlock yields leaves resultPath_ empty.
        if (sdBus().message_enter_container(m, 'v', "o") > 0 && sdBus().message_read_basic(m, 'o', &path) > 0) {
            wait->resultPath_ = path;
        }
        return 0;
    }

    static int onOwnerChanged(sd_bus_message* m, void* self, sd_bus_error*) {
        const char* name = nullptr;
        const char* oldOwner = nullptr;
        const char* newOwner = nullptr;
        // An empty new owner means that the name was released and not passed on.
        if (sdBus().message_read(m, "sss", &name, &oldOwner, &newOwner) >= 0 && newOwner != nullptr &&
            *newOwner == '\0') {
            static_cast<PromptWait*>(self)->ownerGone_ = true;
        }
        return 0;
    }

    sd_bus* bus_;
    // Destroying the slots removes the matches, so no callback can reach a PromptWait that is
    // gone.
    Slot completedSlot_;
    Slot ownerSlot_;
    bool completed_ = false;
    bool dismissed_ = false;
    bool ownerGone_ = false;
    std::optional<std::string> resultPath_;
};

// Shows the prompt when path is one, and waits for it; returns the path its result carries.
std::optional<std::string> followPrompt(sd_bus* bus, const std::string& path) {
    // When no prompt is needed the service sends "/", which differs from the prefix, and nothing
    // is shown or waited for.
    if (path.compare(0, kPromptPrefix.size(), kPromptPrefix) != 0) return std::nullopt;
    PromptWait wait(bus, path);  // watching starts before the prompt can complete
    Message call = newCall(bus, kBusName, path.c_str(), kPromptInterface, "Prompt");
    check(sdBus().message_append(call.get(), "s", ""), "Prompt");
    sendCall(bus, call, "Prompt");
    return wait.wait();
}

class SecretService : public Store {
public:
    // Throws Error when the session or the list of collections cannot be had; a failed search
    // alone is tolerated.
    SecretService(sd_bus* bus, const std::string& key, const std::function<void()>& whileWaiting) : bus_(bus) {
        open(key, whileWaiting);
    }

    // Every operation runs on a store opened for it alone, so what opening found still holds.
    std::optional<std::string> load(const std::string& key) override {
        std::optional<std::string> item = findItem(key);
        if (!item) return std::nullopt;
        // The secret is asked for together with the item's lock state; an item that turns out
        // to be locked is unlocked and asked again.
        Message calls[] = {propertyCall(bus_, kBusName, item->c_str(), kItemInterface, "Locked"), secretCall(*item)};
        // Replies come in the order of the calls: the lock state is [0], the secret [1].
        std::vector<Message> replies = sendCalls(bus_, calls, "GetSecret");
        checkReply(replies[0]);
        enterProperty(replies[0].get(), "b", "Locked");
        Message reply;
        if (readBool(replies[0].get(), "Locked")) {
            unlock(*item);
            Message call = secretCall(*item);
            reply = sendCall(bus_, call, "GetSecret");
        } else {
            // Checked only for an unlocked item: the service may refuse the secret of a locked
            // one, and that error must not end the load.
            checkReply(replies[1]);
            reply = std::move(replies[1]);
        }
        // The secret is a structure of session path, parameters, value and content type. The first
        // two are passed over to reach the value, and the content type stays unread.
        enter(reply.get(), 'r', "oayays", "GetSecret");
        skip(reply.get(), "oay", "GetSecret");
        std::string value = readBytes(reply.get(), "GetSecret");
        return value;
    }

    void save(const std::string& key, const std::string& record) override {
        // Sets collection_, which the lines below dereference.
        if (!collection_) createCollection();
        unlockIfLocked(*collection_, kCollectionInterface);

        Message call = newCall(bus_, kBusName, collection_->c_str(), kCollectionInterface, "CreateItem");
        sd_bus_message* m = call.get();
        // The attribute profile is the one searchCall looks for; the two must stay the same, or
        // saved entries are no longer found.
        check(sdBus().message_append(m, "a{sv}", 2, "org.freedesktop.Secret.Item.Label", "s", key.c_str(),
                                     "org.freedesktop.Secret.Item.Attributes", "a{ss}", 1, "profile", key.c_str()),
              "CreateItem");
        // The fields have to follow in the order of the signature: session, parameters, value,
        // content type. The byte arrays need append_array, which takes a pointer and a size, so
        // the record may hold any byte.
        check(sdBus().message_open_container(m, 'r', "oayays"), "CreateItem");
        check(sdBus().message_append(m, "o", session_.c_str()), "CreateItem");
        check(sdBus().message_append_array(m, 'y', nullptr, 0), "CreateItem");
        check(sdBus().message_append_array(m, 'y', record.data(), record.size()), "CreateItem");
        check(sdBus().message_append(m, "s", "application/json"), "CreateItem");
        check(sdBus().message_close_container(m), "CreateItem");
        // Asks the service to replace an item with the same attributes, so that saving a key again
        // does not add a second one.
        check(sdBus().message_append(m, "b", 1), "CreateItem");
        Message reply = sendCall(bus_, call, "CreateItem");
        readString(reply.get(), 'o', "CreateItem");  // the item; a prompt's result would replace it
        followPrompt(bus_, readString(reply.get(), 'o', "CreateItem"));
    }

    void remove(const std::string& key) override {
        std::optional<std::string> item = findItem(key);
        // Removing a key that has no entry counts as done.
        if (!item) return;
        unlockIfLocked(*item, kItemInterface);
        Message call = newCall(bus_, kBusName, item->c_str(), kItemInterface, "Delete");
        Message reply = sendCall(bus_, call, "Delete");
        followPrompt(bus_, readString(reply.get(), 'o', "Delete"));
    }

private:
    // A session, the collection of our entries when it exists, and the items that hold key: all
    // asked for at once. The search covers every collection (the one of ours is not known yet),
    // so only the items inside ours count.
    void open(const std::string& key, const std::function<void()>& whileWaiting) {
        Message calls[] = {newCall(bus_, kBusName, kServicePath, kServiceInterface, "OpenSession"),
                           propertyCall(bus_, kBusName, kServicePath, kServiceInterface, "Collections"),
                           searchCall(kServicePath, kServiceInterface, key)};
        // The plain algorithm involves no key exchange, which is why save sends an empty parameter
        // array and load skips the one it gets.
        check(sdBus().message_append(calls[0].get(), "sv", "plain", "s", ""), "OpenSession");
        // whileWaiting runs once all three calls are out, so the caller's work overlaps with the
        // round trip.
        std::vector<Message> replies = sendCalls(bus_, calls, "OpenSession", whileWaiting);
        checkReply(replies[0]);
        // The algorithm's output comes first in the reply and has to be passed over to reach the
        // session path.
        skip(replies[0].get(), "v", "OpenSession");
        session_ = readString(replies[0].get(), 'o', "OpenSession");

        checkReply(replies[1]);
        Message& collections = replies[1];
        enterProperty(collections.get(), "ao", "Collections");
        const std::string wanted = std::string("/org/freedesktop/secrets/collection/") + kServiceName;
        collection_.reset();
        for (const std::string& path : readObjectPaths(collections.get(), "Collections")) {
            // Services may write a character as an underscore and two hex digits, so the decoded
            // form is compared, but the path is kept as sent because later calls must use that
            // spelling.
            if (decodeObjectPath(path) == wanted) {
                collection_ = path;
                break;
            }
        }

        // Without a collection there is nothing to filter the search by. If found_ stays empty,
        // findItem searches when it is called.
        if (collection_ && !isErrorReply(replies[2])) {
            try {
                found_ = Found{key, itemsInCollection(replies[2].get())};
            } catch (const Error&) {
                // A service that cannot search this way is asked again inside the collection.
            }
        }
    }

    // The items of a service-wide search (unlocked, then locked) that lie in our collection.
    std::vector<std::string> itemsInCollection(sd_bus_message* reply) const {
        // The reply holds two arrays, read one after the other. Keeping the unlocked items in
        // front lets findItem choose one that needs no prompt.
        std::vector<std::string> items = readObjectPaths(reply, "SearchItems");
        for (std::string& item : readObjectPaths(reply, "SearchItems")) items.push_back(std::move(item));
        // The slash keeps out collections whose names merely begin like ours: with /c/ab, the item
        // /c/abc/1 is dropped.
        const std::string inCollection = *collection_ + "/";
        std::erase_if(items,
                      [&](const std::string& item) { return item.compare(0, inCollection.size(), inCollection) != 0; });
        return items;
    }

    std::optional<std::string> findItem(const std::string& key) {
        if (!collection_) return std::nullopt;
        // A search result serves only the key it was made for; another key is looked up anew,
        // inside our collection only.
        if (!found_ || found_->key != key) {
            Message call = searchCall(collection_->c_str(), kCollectionInterface, key);
            Message reply = sendCall(bus_, call, "SearchItems");
            // This reply is read as a single array, unlike that of the service-wide search.
            found_ = Found{key, readObjectPaths(reply.get(), "SearchItems")};
        }
        if (found_->items.empty()) return std::nullopt;
        // When several items match, load and remove work on the first alone.
        return found_->items.front();
    }

    Message searchCall(const char* path, const char* interface, const std::string& key) {
        Message call = newCall(bus_, kBusName, path, interface, "SearchItems");
        check(sdBus().message_append(call.get(), "a{ss}", 1, "profile", key.c_str()), "SearchItems");
        return call;
    }

    Message secretCall(const std::string& item) {
        Message call = newCall(bus_, kBusName, item.c_str(), kItemInterface, "GetSecret");
        // The service hands out a secret for a session, so open must have set session_ before.
        check(sdBus().message_append(call.get(), "o", session_.c_str()), "GetSecret");
        return call;
    }

    void unlockIfLocked(const std::string& path, const char* interface) {
        Message locked = getProperty(bus_, kBusName, path.c_str(), interface, "Locked", "b");
        if (readBool(locked.get(), "Locked")) unlock(path);
    }

    void unlock(const std::string& path) {
        Message call = newCall(bus_, kBusName, kServicePath, kServiceInterface, "Unlock");
        check(sdBus().message_append(call.get(), "ao", 1, path.c_str()), "Unlock");
        Message reply = sendCall(bus_, call, "Unlock");
        // Lists what was unlocked without a prompt; it is read only to reach the prompt path
        // behind it.
        readObjectPaths(reply.get(), "Unlock");
        // Throws when the prompt is dismissed, so callers go on only after it was completed.
        followPrompt(bus_, readString(reply.get(), 'o', "Unlock"));
    }

    void createCollection() {
        Message call = newCall(bus_, kBusName, kServicePath, kServiceInterface, "CreateCollection");
        check(sdBus().message_append(call.get(), "a{sv}s", 1, "org.freedesktop.Secret.Collection.Label", "s",
                                     kServiceName, ""),
              "CreateCollection");
        Message reply = sendCall(bus_, call, "CreateCollection");
        std::string path = readString(reply.get(), 'o', "CreateCollection");
        // While a prompt is due, the reply's own path is "/", and the path of the new collection
        // comes with the prompt's result.
        if (std::optional<std::string> prompted =
                followPrompt(bus_, readString(reply.get(), 'o', "CreateCollection"))) {
            path = *prompted;
        }
        // Still "/" when neither the reply nor the prompt named a collection.
        if (path == "/") throw Error("the secret service created no collection");
        collection_ = path;
    }

    // The items that hold key inside our collection, as the last search found them.
    struct Found {
        std::string key;
        std::vector<std::string> items;
    };

    sd_bus* bus_;
    std::string session_;
    // The path as the service spells it, escapes included; empty until open finds the collection
    // or createCollection makes it.
    std::optional<std::string> collection_;
    // Not updated by save or remove, which holds as long as a store serves one operation.
    std::optional<Found> found_;
};

}  // namespace

// Turns each underscore with two hex digits into the byte they stand for: a_2db becomes a-b. If
// one underscore lacks its digits, the whole path comes back unchanged, not half decoded.
std::string decodeObjectPath(std::string_view path) {
    std::string decoded;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '_') {
            decoded.push_back(path[i]);
            continue;
        }
        // The first test makes sure that two characters follow: in a_2 the underscore is at 1, and
        // 1 + 2 >= 3 holds, so no digit is read past the end.
        if (i + 2 >= path.size() || text::hexDigitValue(path[i + 1]) < 0 || text::hexDigitValue(path[i + 2]) < 0)
            return std::string(path);
        // For _2d this is 2 * 16 + 13 = 45, the hyphen.
        decoded.push_back(static_cast<char>(text::hexDigitValue(path[i + 1]) * 16 + text::hexDigitValue(path[i + 2])));
        // Passes the two digits; the loop's own step passes the underscore.
        i += 2;
    }
    return decoded;
}

std::unique_ptr<Store> openSecretService(sd_bus* bus, const std::string& key,
                                         const std::function<void()>& whileWaiting) {
    return std::make_unique<SecretService>(bus, key, whileWaiting);
}

}  // namespace veltrane::keyring
