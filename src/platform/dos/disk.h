// The free bytes of an emulated disk (a drive "L=folder:total:free" of
// ZEVANORT_DRIVES), one figure for every process that uses the disk.
// Internal to the DOS layer.
//
// The figure lives in a small ledger file in the drive's folder, kLedger,
// which no DOS program sees: the first process to write there makes it
// from the configured free bytes, every write there takes what it stores
// from it and every file erased, cut or replaced gives its bytes back, each
// under the host's lock of the ledger (flock), so that the programs of a
// run, one after another or at once, never store more than the disk holds.
// A ledger made for other numbers (the setting changed) starts anew with
// the configured free bytes. What is written or erased on the host beside
// the DOS programs does not count; removing the ledger starts the disk
// anew. Where the ledger cannot be made (a folder that may not be
// written), each process counts for itself, from the configured free bytes.
#pragma once

#include <cstdint>
#include <functional>

namespace dos::disk {

// The ledger's name in the drive's folder.
inline constexpr const char* kLedger = ".zevanort-frei";

// Runs fn with the free bytes of emulated disk n (0 = A), under the
// ledger's lock, and keeps what fn leaves in them (never more than the
// disk's total).
void with_free(int n, const std::function<void(uint64_t& free)>& fn);
// The free bytes of emulated disk n now. Only a change makes the ledger: a
// disk nobody wrote to yet has its configured free bytes.
uint64_t free_now(int n);

// Forgets the ledgers this process has open; for tests (dos::reset).
void reset();

}  // namespace dos::disk
