// The dialog panel's messages: their wire layouts and the hand-over of their runs to the world screen.
#include "net/messages/DialogPanelMessages.h"

#include "game/MessagePayload.h"

using vortan::payload::TargetRule;

void CNetMessageSetWorldDialogByte::Marshal(std::vector<uint8_t>& payload) const {
  // Reference and byte are written by the counterpart of the reader in Unmarshal; a change to one
  // layout needs the same change in the other.
  payload = vortan::payload::WriteRefByte(m_targetId, m_value, false);
}

bool CNetMessageSetWorldDialogByte::Unmarshal(std::span<const uint8_t> packet) {
  return vortan::payload::ReadRefByte(packet, TargetRule::kRequired, m_targetId, m_value);
}

void CNetMessageSetWorldDialogByte::Run() {
  // Installed is a static per message class, so the three messages here have separate receivers
  // and each must be installed by itself. The slot is null until then.
  if (Installed() != nullptr) Installed()(*this);
}

void CNetMessageStartDialogMode::Marshal(std::vector<uint8_t>& payload) const {
  payload = vortan::payload::WriteRefOnly(m_targetId, false);
}

bool CNetMessageStartDialogMode::Unmarshal(std::span<const uint8_t> packet) {
  // Reads the reference alone; this message carries no value of its own.
  return vortan::payload::ReadRefOnly(packet, TargetRule::kOptional, m_targetId);
}

void CNetMessageStartDialogMode::Run() {
  if (Installed() != nullptr) Installed()(*this);
}

void CNetMessageEndDialog::Marshal(std::vector<uint8_t>& payload) const {
  payload = vortan::payload::WriteRefByte(m_targetId, m_stepped, true);
}

bool CNetMessageEndDialog::Unmarshal(std::span<const uint8_t> packet) {
  // The byte is read although no receiver needs it, because it is part of the layout Marshal
  // writes.
  return vortan::payload::ReadRefByte(packet, TargetRule::kOptional, m_targetId, m_stepped);
}

void CNetMessageEndDialog::Run() {
  // The receiver gets the whole message, target and caller included.
  if (Installed() != nullptr) Installed()(*this);
}
