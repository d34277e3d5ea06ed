#pragma once
// The command line of orvantis-server: serve (the default), or remove a
// run from the store; the options and their defaults.

#include <cstdint>
#include <filesystem>
#include <string>

#include "server/addresses.h"

namespace orv::server {

struct ServerOptions {
  enum class Command { Serve, Remove, Help, Version };
  Command command = Command::Serve;
  std::string host = "127.0.0.1";
  int port = 8080;
  std::filesystem::path state;  // default: DefaultStateFolder()
  std::string database;         // empty: SQLite in the state folder
  std::filesystem::path site;   // empty: nothing under /play/
  std::filesystem::path game;   // default: DefaultGame()
  std::string allow_origin;     // empty: no cross-origin requests
  int64_t connections = 0;      // served at once; 0: as many as the verdicts need
  int64_t client_connections = 16;  // open at once from one client
  Networks trusted_proxies;     // whose X-Forwarded-For names the client
  int64_t remove = 0;           // the run that `remove ID` removes
};

// False, with the reason in `error`, for a command line that is not one.
bool ParseServerOptions(int argc, const char* const* argv, ServerOptions& options, std::string& error);

// $XDG_STATE_HOME/orvantis-server, or ~/.local/state/orvantis-server.
std::filesystem::path DefaultStateFolder();
// The game installed beside the server: `orvantis` in its own folder.
std::filesystem::path DefaultGame();

// The text of --help.
const char* ServerUsage();

}  // namespace orv::server
