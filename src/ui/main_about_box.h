#pragma once

class QWidget;

// The version box (layout 100), shown modally.
namespace vireo {

void RunAboutBox(QWidget* parent);

}  // namespace vireo
