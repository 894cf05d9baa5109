// A Qt plugin of a user's own, which the environment can make the window
// load (QT_PLUGIN_PATH with QT_QPA_GENERIC_PLUGINS): it writes down the
// capabilities it finds and whether it can open a raw ICMP or a packet
// socket, to the file VIREO_PLUGIN_REPORT names.
#include <QGenericPlugin>
#include <QObject>

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string OpenOutcome(int family, int type, int protocol) {
  const int handle = socket(family, type, protocol);
  if (handle < 0) return "refused";
  close(handle);
  return "opened";
}

void Report() {
  const char* path = std::getenv("VIREO_PLUGIN_REPORT");
  if (path == nullptr) return;
  std::ofstream out(path);
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Cap", 0) == 0) out << line << "\n";
  }
  out << "raw " << OpenOutcome(AF_INET, SOCK_RAW, IPPROTO_ICMP) << "\n";
  out << "packet " << OpenOutcome(AF_PACKET, SOCK_RAW, htons(ETH_P_ALL)) << "\n";
}

}  // namespace

class CapabilityProbePlugin : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "capability_probe_plugin.json")

 public:
  QObject* create(const QString&, const QString&) override {
    Report();
    return nullptr;
  }
};

#include "capability_probe_plugin.moc"
