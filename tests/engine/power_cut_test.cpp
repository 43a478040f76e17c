// The store's durable write against a power cut at every point of its writes, syncs and renames:
// whatever the disk kept, the store loads whole, and holds the entries of the last save that
// returned or of the one under way, never a mix, a loss or a damaged line.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/files.hpp"
#include "engine/store/kv_store.hpp"
#include "engine/sys/log.hpp"
#include "engine/sys/system.hpp"
#include "memory_files_support.hpp"

namespace {
using engine::store::KeyValueStore;
using testing_support::MemoryFiles;
using Entries = std::map<std::string, std::string>;

const std::string kFile = "/data/preferences.kv";

Entries entries_of(const KeyValueStore& store, const std::vector<std::string>& keys) {
  Entries out;
  for (const auto& k : keys)
    if (auto v = store.get(k)) out[k] = *v;
  return out;
}

TEST(PowerCut, EveryCutLeavesTheOldOrTheNewStore) {
  // Saves that empty, fill and rewrite entries, with values long enough to be torn apart.
  std::vector<std::string> keys;
  for (int k = 0; k < 8; ++k) keys.push_back("key" + std::to_string(k));
  std::vector<Entries> saves;
  for (int i = 0; i < 200; ++i) {
    Entries e;
    for (int k = 0; k < 8; ++k)
      e[keys[k]] =
          (i + k) % 3 == 0 ? "" : std::string(static_cast<std::size_t>(50 + 37 * ((i * k) % 11)), char('a' + i % 26));
    saves.push_back(e);
  }

  MemoryFiles disk;
  std::vector<std::size_t> save_ends;  // the record's length when each save returned
  {
    KeyValueStore store(&disk);
    ASSERT_TRUE(store.open(kFile));
    for (const Entries& e : saves) {
      for (const auto& [k, v] : e) store.set(k, v);
      ASSERT_TRUE(store.flush());
      save_ends.push_back(disk.ops().size());
    }
  }

  long cut_points = 0, disk_states = 0;
  const MemoryFiles::Unsynced fates[] = {MemoryFiles::Unsynced::kDropped, MemoryFiles::Unsynced::kKept,
                                         MemoryFiles::Unsynced::kTornHalf, MemoryFiles::Unsynced::kZeroed};
  for (std::size_t cut = 0; cut <= disk.ops().size(); ++cut) {
    ++cut_points;
    // The save under way at this cut, and the one before it (the empty store before the first).
    std::size_t under_way = 0;
    while (under_way < save_ends.size() && save_ends[under_way] < cut) ++under_way;
    const bool finished = under_way < save_ends.size() && save_ends[under_way] == cut;
    const Entries before = under_way == 0 ? Entries{} : saves[under_way - 1];
    const Entries after = under_way < saves.size() ? saves[under_way] : before;
    for (std::size_t folder_ops = 0;; ++folder_ops) {
      bool any = false;
      for (auto fate : fates) {
        auto files = disk.after_cut(cut, folder_ops, fate);
        if (!files) continue;
        any = true;
        ++disk_states;
        MemoryFiles restarted(*files);
        std::vector<std::string> lines;
        int sink = engine::log::add_sink([&](std::string_view l) { lines.emplace_back(l); });
        KeyValueStore store(&restarted);
        const bool opened = store.open(kFile);
        engine::log::remove_sink(sink);
        ASSERT_TRUE(opened) << "cut " << cut << ": " << (lines.empty() ? "" : lines[0]);
        ASSERT_TRUE(lines.empty()) << "cut " << cut << ": " << lines[0];
        const Entries loaded = entries_of(store, keys);
        if (finished) {
          ASSERT_EQ(loaded, after) << "cut " << cut << " right after save " << under_way << " returned";
        } else {
          ASSERT_TRUE(loaded == before || loaded == after) << "cut " << cut << " in save " << under_way;
        }
      }
      if (!any) break;
    }
  }
  std::printf("power cut: %ld cut points, %ld disk states loaded, %zu saves\n", cut_points, disk_states, saves.size());
  EXPECT_GT(cut_points, 1000);
}

// A save whose write, sync or rename fails at any step reports it and leaves the old store whole.
TEST(PowerCut, AFailedStepOfASaveLeavesTheOldStore) {
  for (int failing = 0;; ++failing) {
    MemoryFiles disk;
    {
      KeyValueStore store(&disk);
      store.open(kFile);
      store.set("GmLev", "1");
      ASSERT_TRUE(store.flush());
    }
    KeyValueStore store(&disk);
    store.open(kFile);  // the read is not the step under test
    const int fail_call = disk.calls() + failing;
    disk.failing_calls = {fail_call};
    std::vector<std::string> lines;
    int sink = engine::log::add_sink([&](std::string_view l) { lines.emplace_back(l); });
    store.set("GmLev", "2");
    const bool saved = store.flush();
    engine::log::remove_sink(sink);
    if (disk.calls() <= fail_call) {
      EXPECT_TRUE(saved);
      EXPECT_EQ(failing, 7);  // remove, create, write, sync, close, rename, folder sync
      break;
    }
    KeyValueStore again(&disk);
    again.open(kFile);
    if (!saved) {
      EXPECT_EQ(lines.size(), 1u) << "step " << failing;
      // Only a failed folder sync comes after the rename; the new store is in place then.
      EXPECT_TRUE(again.get("GmLev") == "1" || disk.ops().back().kind == MemoryFiles::Op::kRename)
          << "step " << failing;
    }
  }
}

// The device id is written as durably as the store: its folder is synced after the rename, so a
// power cut cannot lose the id and make the next start invent another.
TEST(PowerCut, DeviceIdIsSyncedIntoItsFolder) {
  MemoryFiles disk;
  engine::platform::set_files(&disk);
  engine::sys::set_data_dir("/power-cut-data");
  const std::string id = engine::sys::device_id();
  engine::sys::set_data_dir("");
  engine::platform::set_files(nullptr);

  auto files = disk.after_cut(disk.ops().size(), 0, MemoryFiles::Unsynced::kDropped);
  ASSERT_TRUE(files);
  EXPECT_EQ(files->at("/power-cut-data/device-id"), id + "\n");
}

}  // namespace
