// Drawing the fixed items of a layout (fills, texts, boxes with their
// dividers, block frames, shadows) into a window's area. The rules of each
// item stand with its declaration in window_service.h.
#pragma once

#include "platform/window/window_area.h"
#include "platform/window/window_service.h"

namespace tk {

void drawItem(WindowArea& area, const FillItem& fill);
void drawItem(WindowArea& area, const TextItem& text);
void drawItem(WindowArea& area, const BoxItem& box);
void drawItem(WindowArea& area, const BlockFrameItem& frame);
void drawItem(WindowArea& area, const ShadowItem& shadow);

}  // namespace tk
