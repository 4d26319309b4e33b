/*
 * Keeps records as entries in one KWallet folder, through blocking D-Bus calls to the wallet
 * daemon. Each operation first calls ensureOpen, which renews handle_ when needed, and then passes
 * that handle along with folder, key and application name. The daemon reports some failures as
 * ordinary replies with special values, so each reply is judged by the rules of its own method.
 */
#include "keyring/kwallet.hpp"

#include "core/error.hpp"
#include "keyring/dbus.hpp"
#include "keyring/sd_bus_library.hpp"

namespace veltrane::keyring {
namespace {

constexpr const char* kBusName = "org.kde.kwalletd5";
constexpr const char* kPath = "/modules/kwalletd5";
constexpr const char* kInterface = "org.kde.KWallet";
// Entries are addressed by folder and key, so a changed name would hide records saved earlier.
constexpr const char* kFolder = "keyring";
constexpr const char* kAppId = "keyring";

class KWallet : public Store {
public:
    // Opening here makes a refused wallet fail the construction, and so openKWallet, instead of
    // the first load.
    explicit KWallet(sd_bus* bus) : bus_(bus) { ensureOpen(); }

    std::optional<std::string> load(const std::string& key) override {
        ensureOpen();
        Message call = newCall(bus_, kBusName, kPath, kInterface, "readEntry");
        check(sdBus().message_append(call.get(), "isss", handle_, kFolder, key.c_str(), kAppId), "readEntry");
        Message reply = sendCall(bus_, call, "readEntry");
        std::string value = readBytes(reply.get(), "readEntry");
        // An empty answer counts as no entry, so a record saved empty would also load as nullopt.
        if (value.empty()) return std::nullopt;
        return value;
    }

    void save(const std::string& key, const std::string& record) override {
        ensureOpen();
        Message call = newCall(bus_, kBusName, kPath, kInterface, "writeEntry");
        sd_bus_message* m = call.get();
        check(sdBus().message_append(m, "iss", handle_, kFolder, key.c_str()), "writeEntry");
        // The array carries an explicit size, so zero bytes in record survive; it must come
        // between key and application name to match the method's argument order.
        check(sdBus().message_append_array(m, 'y', record.data(), record.size()), "writeEntry");
        check(sdBus().message_append(m, "s", kAppId), "writeEntry");
        Message reply = sendCall(bus_, call, "writeEntry");
        // The daemon answers a write it could not do with a negative code, not a D-Bus error.
        const int result = readInt32(reply.get(), "writeEntry");
        if (result < 0) throw Error("kwallet could not write the entry (code " + std::to_string(result) + ")");
    }

    void remove(const std::string& key) override {
        ensureOpen();
        Message call = newCall(bus_, kBusName, kPath, kInterface, "removeEntry");
        check(sdBus().message_append(call.get(), "isss", handle_, kFolder, key.c_str(), kAppId), "removeEntry");
        Message reply = sendCall(bus_, call, "removeEntry");
        // A missing entry gives a negative code too, and counts as removed.
        readInt32(reply.get(), "removeEntry");
    }

private:
    // The wallet may have been closed since the last call (by the user or a time-out).
    void ensureOpen() {
        Message isOpenCall = newCall(bus_, kBusName, kPath, kInterface, "isOpen");
        check(sdBus().message_append(isOpenCall.get(), "i", handle_), "isOpen");
        Message isOpenReply = sendCall(bus_, isOpenCall, "isOpen");
        if (readBool(isOpenReply.get(), "isOpen")) return;

        Message openCall = newCall(bus_, kBusName, kPath, kInterface, "open");
        // Variadic arguments are not converted to the signature's types: "x" needs a full 64-bit
        // value, and a plain 0 would go as an int.
        check(sdBus().message_append(openCall.get(), "sxs", kServiceName, int64_t{0}, kAppId), "open");
        Message openReply = sendCall(bus_, openCall, "open");
        const int32_t handle = readInt32(openReply.get(), "open");
        // A refused or cancelled open answers -1 rather than a D-Bus error.
        if (handle < 0) throw Error("kwallet could not open the wallet " + std::string(kServiceName));
        // Stored only after the check, so a refused open does not replace handle_ with a negative
        // value.
        handle_ = handle;
    }

    // Borrowed: nothing here releases the bus, so it must outlive the store.
    sd_bus* bus_;
    int32_t handle_ = 0;
};

}  // namespace

std::unique_ptr<Store> openKWallet(sd_bus* bus) { return std::make_unique<KWallet>(bus); }

}  // namespace veltrane::keyring
