// orvantis-server: the world hall of fame. Serves the interface, the page
// and the browser build until SIGINT or SIGTERM; or, as `remove ID`,
// takes a run out of the store (there is no administrator over HTTP).

#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <thread>

#include "server/server_options.h"
#include "server/service.h"

namespace {

using namespace orv::server;

int Remove(const ServerOptions& options) {
  std::unique_ptr<Store> store = OpenStore(options.database, options.state);
  if (!store->Remove(options.remove)) {
    std::cerr << "orvantis-server: there is no run " << options.remove << " in " << store->Describe() << "\n";
    return 1;
  }
  std::cout << "removed run " << options.remove << " from " << store->Describe() << "\n";
  return 0;
}

int Serve(const ServerOptions& options) {
  if (::access(options.game.c_str(), X_OK) != 0) {
    std::cerr << "orvantis-server: the game " << options.game.string()
              << " is not there to verify runs (--game PATH names it)\n";
    return 1;
  }
  std::unique_ptr<Store> store = OpenStore(options.database, options.state);

  // The signals that end the server are taken by one thread of its own;
  // every other thread, made after this, blocks them.
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  signal(SIGPIPE, SIG_IGN);

  ServiceSettings settings;
  settings.game = options.game;
  settings.site = options.site;
  settings.scratch = options.state / "verdicts";
  settings.allow_origin = options.allow_origin;
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  settings.verdict_places = cores;
  settings.verdict_queue = 4 * cores;
  // Every verdict's place and waiting one may hold a connection; the
  // others read the table.
  settings.connections.threads =
      options.connections > 0 ? static_cast<size_t>(options.connections)
                              : std::max<size_t>(64, 2 * (settings.verdict_places + settings.verdict_queue));
  settings.connections.per_client = static_cast<size_t>(options.client_connections);
  settings.trusted_proxies = options.trusted_proxies;
  Service service(*store, settings);
  const int port = service.Bind(options.host, options.port);
  if (port < 0) {
    std::cerr << "orvantis-server: cannot listen on " << options.host << ":" << options.port << "\n";
    return 1;
  }
  std::thread stopper([&] {
    int signal = 0;
    sigwait(&ending, &signal);
    service.Stop();
  });
  stopper.detach();
  const bool v6 = options.host.find(':') != std::string::npos;
  std::cerr << "orvantis-server: runs kept in " << store->Describe() << ", verified by " << options.game.string()
            << "\n";
  std::cout << "orvantis-server: listening on http://" << (v6 ? "[" : "") << options.host << (v6 ? "]" : "")
            << ":" << port << "/" << std::endl;
  service.Run();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  ServerOptions options;
  std::string error;
  if (!ParseServerOptions(argc, argv, options, error)) {
    std::cerr << "orvantis-server: " << error << "\n(orvantis-server --help says more)\n";
    return 2;
  }
  try {
    switch (options.command) {
      case ServerOptions::Command::Help: std::cout << ServerUsage(); return 0;
      case ServerOptions::Command::Version: std::cout << "orvantis-server " << ORV_VERSION << "\n"; return 0;
      case ServerOptions::Command::Remove: return Remove(options);
      case ServerOptions::Command::Serve: return Serve(options);
    }
  } catch (const StoreError& e) {
    std::cerr << "orvantis-server: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
