#include "app/env.hpp"

#include "config/config.hpp"

namespace veltrane::app {

Env systemEnv(console::Streams streams) {
    return Env{std::move(streams), GlobalOptions{}, config::ConfigPath, keyring::openStore,
               [] { return std::make_unique<client::HttpSession>(); }};
}

}  // namespace veltrane::app
