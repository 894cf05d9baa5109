#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "settings/help_request.h"
#include "workers/tool_mode.h"

// The pages of the help set (resources/help/) with their titles, the context
// numbers that open them and the words of the index.
namespace vireo {

// Context numbers are this base plus the template number of the window.
inline constexpr int kHelpTopicBase = kDialogHelpBase;
inline constexpr int kMainWindowTopic = kHelpTopicBase + 102;
// A mode's page is reached by the base plus the mode's button number.
inline constexpr int ModeHelpTopic(ToolMode mode) { return kHelpTopicBase + mode; }

struct HelpPage {
  QString file;         // under qrc:/help/
  QString title;
  int topic;            // context number, 0 when only reached by links
  QStringList keywords;
};

const std::vector<HelpPage>& HelpPages();
// The contents page.
const HelpPage& HelpContentsPage();
// The page a context number opens; nullptr for an unknown number.
const HelpPage* HelpPageForTopic(int topic);
const HelpPage* HelpPageForFile(const QString& file);

}  // namespace vireo
