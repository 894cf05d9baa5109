#pragma once

#include <string>
#include <vector>

#include "workers/tool_thread.h"

// Name lookup mode: one forward or reverse lookup through the window's host
// lookup slot, listed as address / name pairs.
namespace vireo {

class NameLookupThread : public CToolThread {
 public:
  explicit NameLookupThread(std::string target) : target_(std::move(target)) {}

 protected:
  int32_t RunTool() override;

 private:
  int32_t ListHost(const HostEntry& entry, const std::vector<std::string>& addresses);

  std::string target_;
};

}  // namespace vireo
