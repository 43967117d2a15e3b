// The owner-drawn controls of the configuration dialogs: grey panels, etched frames with
// captions, the logo band and drawn check boxes, and the two drawing resources they share.
#pragma once

#include <string_view>

#include "platform/framework/dialog.h"

namespace vistrel {

// An owner-drawn button of a dialog; the dialog's draw-item handler chooses which of the drawing
// operations paints it. Coordinates are those of the control; only the item's device context,
// rectangle and ODS_SELECTED state are looked at.
class OwnerDrawControl : public framework::OwnerDrawButton {
 public:
  using OwnerDrawButton::OwnerDrawButton;

  // The logo at the top left, cut off where the control ends, on grey.
  virtual void DrawBanner(const win::DRAWITEMSTRUCT& drawItem);
  // A plain grey surface.
  virtual void DrawPanel(const win::DRAWITEMSTRUCT& drawItem);
  // An etched frame from 6 pixels down with the caption across its top line; a caption of
  // "Effects:" also gets the heading "Movement:" 160 pixels in.
  virtual void DrawGroupFrame(const win::DRAWITEMSTRUCT& drawItem, std::string_view caption);
  // A 12 x 12 box with the label to its right, ticked or not; while the control is held down,
  // only a double black box.
  virtual void DrawCheckBox(const win::DRAWITEMSTRUCT& drawItem, std::string_view label,
                            bool ticked);
};

// Makes LogoBitmap and framePen in ConfigState() and deletes them when it goes. The configuration
// dialog holds one for its lifetime, so the Image Options dialog it opens can draw with them.
class DrawingResources {
 public:
  DrawingResources();
  ~DrawingResources();
  DrawingResources(const DrawingResources&) = delete;
  DrawingResources& operator=(const DrawingResources&) = delete;
};

}  // namespace vistrel
