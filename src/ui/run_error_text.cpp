#include "ui/run_error_text.h"

#include <QCoreApplication>

#include "net/helper_channel.h"
#include "net/result_code.h"
#include "text/string_table.h"

namespace vireo {

MissingRight MissingRightOf(bool maskQuery, bool echoSocketsOpen) {
  return maskQuery && echoSocketsOpen ? MissingRight::kMaskSocket : MissingRight::kEchoSocket;
}

QString AccessHintLine(MissingRight missing, const QString& rawGrant) {
  const int32_t id = missing == MissingRight::kMaskSocket ? kMaskRightHint : kEchoRightHint;
  return QString::fromStdString(MessageTextForId(id)).arg(rawGrant);
}

QString AccessHintLine(MissingRight missing) {
  // The capability goes to the helper alone, never to the program.
  return AccessHintLine(missing, QStringLiteral("sudo setcap cap_net_raw+ep %1")
                                     .arg(QString::fromStdString(ProbeHelperHintPath())));
}

QString ReinstallNotice() {
  return QString::fromUtf8("この実行ファイルには権限 (cap_net_raw) が付いていますが、"
                           "プログラムは起動時にすべての権限を捨てて動きます。"
                           "raw ソケットの権限はヘルパー「%1」だけに与えるよう、"
                           "管理者がインストールをやり直してください"
                           "(実行ファイルの権限は「sudo setcap -r %2」で外せます)。")
      .arg(QString::fromStdString(ProbeHelperHintPath()), QCoreApplication::applicationFilePath());
}


QString RunErrorText(int32_t code, MissingRight missing) {
  QString text = QString::fromStdString(MessageTextForId(code));
  if (code == kWsaAccessDenied) text += QLatin1Char('\n') + AccessHintLine(missing);
  return text;
}

}  // namespace vireo
