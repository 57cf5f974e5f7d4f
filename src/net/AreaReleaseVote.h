// The host's question to its clients whether an idle area may be released, and their answers.
#pragma once

#include "framework/core/CResRef.h"

namespace vortan {

// The transport's side of the idle-area release: the host asks every
// client to release one area and reads back whether all answered and all
// agreed. Without a transport that carries the question nobody answers,
// so the host never releases an area on its own.
class IAreaReleaseVote {
 public:
  virtual ~IAreaReleaseVote() = default;
  // Asks every client (again) to release the area.
  virtual void AskRelease(const CResRef& /*area*/) {}
  // True once every client answered the last question; `agreed` is then
  // whether every one of them agreed.
  virtual bool AllAnswered(bool& agreed) const {
    agreed = false;
    return false;
  }
  // True when the answers are overdue and the question should go again.
  virtual bool DeadlinePassed() const { return false; }
  // The question no longer stands.
  virtual void Cancel() {}
};

namespace detail {
inline IAreaReleaseVote*& AreaReleaseVoteSlot() {
  static IAreaReleaseVote* slot = nullptr;
  return slot;
}
}  // namespace detail

// The installed vote, or the silent default.
inline IAreaReleaseVote& AreaReleaseVote() {
  static IAreaReleaseVote silent;
  IAreaReleaseVote* v = detail::AreaReleaseVoteSlot();
  return v != nullptr ? *v : silent;
}
inline void SetAreaReleaseVote(IAreaReleaseVote* vote) { detail::AreaReleaseVoteSlot() = vote; }

}  // namespace vortan
