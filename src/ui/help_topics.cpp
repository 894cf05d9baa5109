#include "ui/help_topics.h"

#include "ui/mode_record.h"

namespace vireo {

const std::vector<HelpPage>& HelpPages() {
  static const std::vector<HelpPage> pages = [] {
    std::vector<HelpPage> made = {
        {"index.html", "目次", 0, {"目次", "はじめに", "Vireo"}},
        {"main_window.html", "メイン画面", kMainWindowTopic,
         {"メイン画面", "モードボタン", "インターフェース", "ホスト名・IPアドレス", "入力履歴",
          "開始", "停止", "ランプ", "NS Lookup", "表示待データ", "送信スレッド", "受信スレッド",
          "ステータス行", "システムメニュー", "ウィンドウの位置"}},
        {"result_list.html", "結果リストと行メニュー", 0,
         {"結果リスト", "並べ替え", "行メニュー", "アイコン", "カーソル"}},
        {"log_output.html", "ログ出力", 0,
         {"ログ出力", "クリップボード", "ファイル", "テキスト", "CR LF", "Shift_JIS"}},
        {"settings_ping.html", "接続テスト 動作設定", kHelpTopicBase + 130,
         {"接続テスト 動作設定", "テスト回数", "テスト間隔", "データサイズ", "TTL 設定",
          "標準設定"}},
        {"settings_troute.html", "ルート調査 動作設定", kHelpTopicBase + 131,
         {"ルート調査 動作設定", "最大ホップ数", "プロトコル", "タイムアウト"}},
        {"settings_mltping.html", "ホスト検索 動作設定", kHelpTopicBase + 132,
         {"ホスト検索 動作設定", "ネットワーク指定方法", "タイムアウトは表示しない",
          "エラー応答は表示しない"}},
        {"settings_portscan.html", "サービス検索 動作設定", kHelpTopicBase + 133,
         {"サービス検索 動作設定", "ポート範囲", "同時接続数", "サービス名の照会方法",
          "ウェルノウンポート"}},
        {"messages.html", "メッセージと対処", 0,
         {"エラーメッセージ", "ソケットエラー", "WSAEACCES", "権限", "cap_net_raw", "ping_group_range",
          "メモリ不足", "設定ファイル", "vireo.INI"}},
        {"report_mode.html", "レポートモード", 0,
         {"レポートモード", "--report", "コマンド行", "終了ステータス", "CSV", "JSON"}},
    };
    // Each mode's page follows the main window's, in the buttons' order.
    std::vector<HelpPage> modes;
    for (const ModeRecord& record : ModeRecords()) {
      modes.push_back({record.helpFile, record.caption, ModeHelpTopic(record.mode), record.helpKeywords});
    }
    made.insert(made.begin() + 2, modes.begin(), modes.end());
    return made;
  }();
  return pages;
}

const HelpPage& HelpContentsPage() { return HelpPages().front(); }

const HelpPage* HelpPageForTopic(int topic) {
  if (topic == 0) return nullptr;
  for (const HelpPage& page : HelpPages()) {
    if (page.topic == topic) return &page;
  }
  return nullptr;
}

const HelpPage* HelpPageForFile(const QString& file) {
  for (const HelpPage& page : HelpPages()) {
    if (page.file == file) return &page;
  }
  return nullptr;
}

}  // namespace vireo
