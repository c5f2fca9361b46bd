// Which picture a host that shows pictures to a person shows and captures:
// the PC's exact picture, unless the entry point chose another source,
// which a window key switches to the exact picture and back. The choice is
// the host's: the emulated PC has only its one picture.
#pragma once

#include "platform/Picture.h"

class PictureChoice : public PictureSource {
 public:
  explicit PictureChoice(PictureSource& Exact) : Exact(Exact), Chosen(&Exact), Shown(&Exact) {}

  // Source is shown from now on, and is what Switch goes back to.
  void Choose(PictureSource& Source) { Chosen = Shown = &Source; }
  // Between the chosen source and the exact picture; false when no other
  // source was chosen.
  bool Switch() {
    if (Chosen == &Exact) return false;
    Shown = Shown == &Exact ? Chosen : &Exact;
    return true;
  }
  bool ShowsExact() const { return Shown == &Exact; }

  // The shown source's picture, size, pictures between and drawing.
  Picture Current() override { return Shown->Current(); }
  void ShownAt(int Width, int Height) override { Shown->ShownAt(Width, Height); }
  void ShownBetween(U32 Weight) override { Shown->ShownBetween(Weight); }
  bool DrawInto(const PictureTarget& Target) override { return Shown->DrawInto(Target); }

 private:
  PictureSource& Exact;
  PictureSource* Chosen;
  PictureSource* Shown;
};
