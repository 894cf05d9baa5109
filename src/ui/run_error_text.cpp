#include "ui/run_error_text.h"

#include <QCoreApplication>

#include "net/helper_channel.h"
#include "net/result_code.h"
#include "text/string_table.h"

namespace vireo {

QString AccessHintLine(bool maskQuery) {
  // The capability goes to the helper alone, never to the program.
  const QString setcap = QStringLiteral("sudo setcap cap_net_raw+ep %1")
                             .arg(QString::fromStdString(ProbeHelperHintPath()));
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

QString ReinstallNotice() {
  return QString::fromUtf8("この実行ファイルには権限 (cap_net_raw) が付いていますが、"
                           "プログラムは起動時にすべての権限を捨てて動きます。"
                           "raw ソケットの権限はヘルパー「%1」だけに与えるよう、"
                           "管理者がインストールをやり直してください"
                           "(実行ファイルの権限は「sudo setcap -r %2」で外せます)。")
      .arg(QString::fromStdString(ProbeHelperHintPath()), QCoreApplication::applicationFilePath());
}

QString RunErrorText(int32_t code, bool maskQuery) {
  QString text = QString::fromStdString(MessageTextForId(code));
  if (code == kWsaAccessDenied) text += QLatin1Char('\n') + AccessHintLine(maskQuery);
  return text;
}

}  // namespace vireo
