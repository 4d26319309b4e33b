#pragma once
// A token store in memory that counts how often it is opened and read; or, made unusable, one
// whose every operation fails as when no secret store can be had.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/error.hpp"
#include "keyring/token_store.hpp"

namespace veltrane::testing {

class MemoryStore {
public:
    std::map<std::string, std::string> records;  // entry key to stored record
    int opens = 0;
    int loads = 0;
    bool unusable = false;

    keyring::StoreOpener opener() {
        return
            [this](const std::string&, const std::function<void()>& whileWaiting) -> std::unique_ptr<keyring::Store> {
                ++opens;
                if (whileWaiting) whileWaiting();
                return std::make_unique<Handle>(*this);
            };
    }

private:
    class Handle final : public keyring::Store {
    public:
        explicit Handle(MemoryStore& owner) : owner_(owner) {}
        std::optional<std::string> load(const std::string& key) override {
            check();
            ++owner_.loads;
            const auto found = owner_.records.find(key);
            return found == owner_.records.end() ? std::nullopt : std::optional(found->second);
        }
        void save(const std::string& key, const std::string& record) override {
            check();
            owner_.records[key] = record;
        }
        void remove(const std::string& key) override {
            check();
            owner_.records.erase(key);
        }

    private:
        void check() const {
            if (owner_.unusable) throw Error("No directory provided for file keyring");
        }
        MemoryStore& owner_;
    };
};

}  // namespace veltrane::testing
