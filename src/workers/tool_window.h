#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "net/ip_address.h"
#include "workers/lookup_records.h"
#include "workers/lookup_signal.h"
#include "workers/result_row.h"

// The window as tool threads see it: the messages of the window protocol.
// Rows and the end notice are posted and keep their order per sender; the
// lamp is sent without waiting; lookup requests and polls are sent and run
// synchronously on the window thread. threadId identifies the sending tool.
namespace vireo {

class ToolWindow {
 public:
  virtual ~ToolWindow() = default;

  // WM_TOOL_ROW: the window takes the row.
  virtual void PostToolRow(uint32_t threadId, std::unique_ptr<ResultRow> row) = 0;
  // WM_TOOL_END: the last message of a tool thread.
  virtual void PostToolEnd(uint32_t threadId, int32_t result) = 0;
  // WM_TOOL_LAMP: lamp 1-4, state 0 off, nonzero on.
  virtual void NotifyLamp(uint32_t threadId, int lamp, int state) = 0;

  // WM_HOST_BY_NAME / WM_HOST_BY_ADDR / WM_SERV_BY_PORT: 0 when the lookup
  // was started, else its Winsock error code.
  virtual int32_t RequestHostByName(uint32_t threadId, const char* name) = 0;
  virtual int32_t RequestHostByAddr(uint32_t threadId, const IpAddress& address) = 0;
  virtual int32_t RequestServiceByPort(uint32_t threadId, uint16_t port, bool tcp) = 0;

  // WM_HOST_RESULT / WM_SERV_RESULT: 0 and null = pending, 0 and an entry =
  // done; nonzero = failed with that code, *entry unchanged. The entry stays
  // valid until the next request of the same kind.
  virtual int32_t PollHostResult(uint32_t threadId, const HostEntry** entry) = 0;
  virtual int32_t PollServiceResult(uint32_t threadId, const ServiceEntry** entry) = 0;

  // A yes/no question (string-table id) asked by the window on the caller's
  // behalf, after one line of its reason (string-table id; 0: none, the
  // question says it all); sent and waited for. True for yes.
  virtual bool AskYesNo(uint32_t threadId, int32_t messageId, int32_t reasonId) = 0;

  // A note on the run for the status line, UTF-8; posted. Windows that show
  // no status ignore it.
  virtual void PostToolStatus(uint32_t threadId, const std::string& text) {
    (void)threadId;
    (void)text;
  }

  // Notified whenever a lookup completes.
  virtual LookupSignal& LookupCompletions() = 0;
};

}  // namespace vireo
