// The command line of orvantis-server (server_options.h).

#include "server/server_options.h"

#include <cstdlib>

#include "server/names.h"

namespace orv::server {

namespace fs = std::filesystem;

namespace {

// "HOST:PORT", "[V6]:PORT".
bool ParseListen(const std::string& text, std::string& host, int& port) {
  // The last colon parts host from port, since an IPv6 address has colons of its own: "[::1]:8080"
  // gives "[::1]" and "8080".
  const size_t colon = text.rfind(':');
  // Without a colon there is no port, and a colon in first place leaves no host, so ":8080" is
  // refused. It also makes `host` non-empty for the front() below.
  if (colon == std::string::npos || colon == 0) return false;
  host = text.substr(0, colon);
  if (host.front() == '[') {
    // At least one character must stand between the brackets. "[::1]" without a port is split at
    // its last inner colon into "[:" and "1]", and is refused here.
    if (host.size() < 3 || host.back() != ']') return false;
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string::npos) {
    // An IPv6 address without brackets is ambiguous: "::1:8080" could be an address as a whole, so
    // it is refused rather than split.
    return false;
  }
  // 65535 is the highest port number. `host` has been written by now even if the port is then
  // refused, so the caller must not use it after false.
  const std::optional<int64_t> number = ParseCount(std::string_view(text).substr(colon + 1), 65535);
  if (!number) return false;
  port = static_cast<int>(*number);
  return true;
}

}  // namespace

const char* ServerUsage() {
  return "Usage: orvantis-server [OPTION...]\n"
         "       orvantis-server remove ID [--state DIR | --database URL]\n"
         "The world hall of fame of Orvantis: runs sent over HTTP, verified by\n"
         "replaying them with the game, and ranked.\n"
         "\n"
         "  --listen ADDR:PORT   the address to answer on (default 127.0.0.1:8080;\n"
         "                       port 0 takes a free one; [ADDR]:PORT for IPv6)\n"
         "  --state DIR          the server's folder: its SQLite database and the\n"
         "                       verdicts' scratch folders (default\n"
         "                       $XDG_STATE_HOME/orvantis-server, else\n"
         "                       ~/.local/state/orvantis-server)\n"
         "  --database URL       keep the runs in PostgreSQL (postgresql://...)\n"
         "                       instead of SQLite in the state folder\n"
         "  --site DIR           serve the browser build in DIR under /play/\n"
         "  --game PATH          the game whose verdict is asked (default the\n"
         "                       orvantis beside this program)\n"
         "  --allow-origin ORIGIN  let pages of ORIGIN call the interface\n"
         "  --connections N      serve at most N connections at once, as many\n"
         "                       again waiting; beyond, 503 (default 64, or two\n"
         "                       for each verdict's place and waiting one)\n"
         "  --client-connections N  at most N open connections from one client\n"
         "                       address (an IPv6 /64); beyond, 429 (default 16)\n"
         "  --trusted-proxy ADDR[/PREFIX]  a balancer or proxy in front of the\n"
         "                       server (repeated, or several with commas): for\n"
         "                       a request from it, the last address of its\n"
         "                       X-Forwarded-For is the client (never read from\n"
         "                       anyone else), and its connections are not\n"
         "                       counted as one client's\n"
         "  --help               this text\n"
         "  --version            the version\n"
         "\n"
         "remove ID takes run ID out of the store, recording and all.\n";
}

fs::path DefaultStateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // A relative or empty XDG_STATE_HOME is passed over as if unset. With "/srv/state" the result is
  // "/srv/state/orvantis-server"; with neither variable set it is "/.local/state/orvantis-server".
  if (state && state[0] == '/') return fs::path(state) / "orvantis-server";
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : "/") / ".local/state/orvantis-server";
}

fs::path DefaultGame() {
  std::error_code error;
  // The link names the running program itself, however it was started, so neither the current
  // folder nor PATH matters. If it cannot be read, the game is looked for in the current folder.
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return (error ? fs::path(".") : self.parent_path()) / "orvantis";
}

// Reads the arguments from left to right into `options`, then checks them together and fills in
// the defaults. `options` should come in fresh: the checks at the end take an empty or default
// value as not given. After false it may be partly filled.
bool ParseServerOptions(int argc, const char* const* argv, ServerOptions& options, std::string& error) {
  int first = 1;
  // The command is recognised in first place only; anywhere else "remove" is an unknown option. It
  // uses up two arguments, so the options after it start at index 3.
  if (argc > 1 && std::string(argv[1]) == "remove") {
    const std::optional<int64_t> id =
        argc > 2 ? ParseCount(argv[2], int64_t{1} << 62) : std::nullopt;
    if (!id) {
      error = "remove needs the number of a run";
      return false;
    }
    options.command = ServerOptions::Command::Remove;
    options.remove = *id;
    first = 3;
  }
  for (int i = first; i < argc; ++i) {
    const std::string option = argv[i];
    // Takes the argument after the option and moves the loop's `i` past it, which is why it
    // captures by reference. An empty argument counts as missing, while one that begins with "--"
    // is taken as the value.
    auto value = [&](std::string& out, const char* what) {
      if (i + 1 >= argc || !*argv[i + 1]) {
        error = option + " needs " + what;
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string text;
    if (option == "--help" || option == "-h") {
      // Parsing goes on after this, so a mistake later on the line is still reported. It also
      // replaces a Remove set before, and the check of remove's options below then does not apply.
      options.command = ServerOptions::Command::Help;
    } else if (option == "--version") {
      options.command = ServerOptions::Command::Version;
    } else if (option == "--listen") {
      if (!value(text, "an address and a port")) return false;
      if (!ParseListen(text, options.host, options.port)) {
        error = "--listen takes ADDR:PORT (say 127.0.0.1:8080 or [::1]:8080), not " + text;
        return false;
      }
    } else if (option == "--state") {
      if (!value(text, "a folder")) return false;
      options.state = text;
    } else if (option == "--database") {
      if (!value(options.database, "a URL")) return false;
    } else if (option == "--site") {
      if (!value(text, "a folder")) return false;
      options.site = text;
    } else if (option == "--game") {
      if (!value(text, "the path of the game")) return false;
      options.game = text;
    } else if (option == "--allow-origin") {
      if (!value(options.allow_origin, "an origin (say https://example.org)")) return false;
    } else if (option == "--trusted-proxy") {
      if (!value(text, "an address or a network (ADDR/PREFIX)")) return false;
      for (size_t start = 0; start <= text.size();) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string one = text.substr(start, comma - start);
        const std::optional<Network> network = ParseNetwork(one);
        if (!network) {
          error = "--trusted-proxy takes addresses or networks (say 10.0.0.5 or 10.0.0.0/24), not " + one;
          return false;
        }
        // Adds to the networks already there, so a repeated option extends the list, whereas for
        // the other options that take a value the last one wins.
        options.trusted_proxies.Add(*network);
        start = comma + 1;
      }
    } else if (option == "--connections" || option == "--client-connections") {
      if (!value(text, "a number")) return false;
      const std::optional<int64_t> count = ParseCount(text, 100000);
      // Zero is refused because `connections` uses it for "not given"; the check of remove's
      // options below relies on that.
      if (!count || *count == 0) {
        error = option + " takes a number from 1 to 100000, not " + text;
        return false;
      }
      (option == "--connections" ? options.connections : options.client_connections) = *count;
    } else {
      error = "unknown option " + option;
      return false;
    }
  }
  // This must come before the defaults are filled in: once `game` has its default, it could not be
  // told from one given on the command line.
  if (options.command == ServerOptions::Command::Remove &&
      (!options.site.empty() || !options.game.empty() || !options.allow_origin.empty() ||
       options.connections != 0 || options.client_connections != ServerOptions().client_connections ||
       !options.trusted_proxies.empty())) {
    error = "remove takes only --state or --database";
    return false;
  }
  if (options.state.empty()) options.state = DefaultStateFolder();
  if (options.game.empty()) options.game = DefaultGame();
  // The verdicts run in folders of their own: a path given relative to
  // where the server started must still name the same file there.
  std::error_code ignored;
  // An empty `site` has to stay empty, since that is what turns /play/ off; made absolute, it
  // would name the current folder.
  for (fs::path* path : {&options.state, &options.game, &options.site})
    if (!path->empty()) *path = fs::absolute(*path, ignored);
  return true;
}

}  // namespace orv::server
