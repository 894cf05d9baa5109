#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/result_code.h"

// The program's string table (message ids, Winsock error texts, title,
// tooltips, menu texts), compiled in from resources/string_table.txt.
namespace vireo {

// A result code without a text of its own shows this one.
inline constexpr int32_t kGenericErrorId = kResultGeneralError;
inline constexpr int32_t kApplicationTitleId = 57344;

// UTF-8 text of the id, or nothing when the table has no such id.
std::optional<std::string> StringTableText(int32_t id);

// Text of the id, or the text of 9998 "エラーが発生しました。" when the id
// has none: what a message box shows for a result code.
std::string MessageTextForId(int32_t id);

// A yes/no question's text under the line of its reason (0: none).
std::string QuestionText(int32_t questionId, int32_t reasonId);

// The application title, the caption of every message box.
std::string ApplicationTitle();

// resources/string_table.txt as compiled in, byte for byte.
std::string_view StringTableSource();

}  // namespace vireo
