#include "ui/run_error_text.h"

#include <QCoreApplication>

#include "net/result_code.h"
#include "text/string_table.h"

namespace vireo {

QString AccessHintLine(bool maskQuery) {
  const QString setcap =
      QStringLiteral("sudo setcap cap_net_raw+ep %1").arg(QCoreApplication::applicationFilePath());
  if (maskQuery) {
    return QString::fromUtf8("サブネットマスクの自動取得には raw ソケットの権限が必要です。"
                             "許可するには、管理者が「%1」を実行してください。")
        .arg(setcap);
  }
  return QString::fromUtf8("許可するには、管理者が「%1」を実行するか、"
                           "「sudo sysctl -w net.ipv4.ping_group_range=\"0 2147483647\"」"
                           "で ICMP ソケットを許可してください。")
      .arg(setcap);
}

QString RunErrorText(int32_t code, bool maskQuery) {
  QString text = QString::fromStdString(MessageTextForId(code));
  if (code == kWsaAccessDenied) text += QLatin1Char('\n') + AccessHintLine(maskQuery);
  return text;
}

}  // namespace vireo
