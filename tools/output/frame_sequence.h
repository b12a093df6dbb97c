// A numbered frame sequence written as one output: staged in a folder of its
// own and moved in only once the whole recording is there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/output/made_folders.h"
#include "tools/output/output_folder.h"

namespace relief::tool {

// Numbered frames: `name_for(n)` gives frame n's path; all of them in one
// folder, made (with any missing parents) when it is not there and removed
// again when the sequence is not committed.
class AtomicFrameSequence {
 public:
  AtomicFrameSequence(std::function<std::string(std::uint64_t)> name_for, Overwrite overwrite);
  ~AtomicFrameSequence();
  AtomicFrameSequence(const AtomicFrameSequence&) = delete;
  AtomicFrameSequence& operator=(const AtomicFrameSequence&) = delete;

  // Runs a writer for frame `number`, which it writes where the frame waits
  // for the commit; its errors name the frame, not the staging folder.
  void write_frame(std::uint64_t number, const std::function<void(const std::filesystem::path&)>& writer);
  // Moves frames 1 to `count` into place, under the folder's lock, and takes
  // out the frames of an earlier, longer sequence that follow them. A failure
  // part-way puts back what was there before, so an earlier recording stays
  // whole. Throws ToolError.
  void commit(std::uint64_t count);

 private:
  // How a frame came into place: where it was not, in exchange for the one
  // there, or over it on a file system that cannot exchange.
  enum class Move { New, Exchanged, Replaced };

  std::filesystem::path target_name(std::uint64_t number) const;
  std::filesystem::path staged_path(std::uint64_t number) const;
  void undo_moves(const std::vector<Move>& moves);
  void remove_later_frames(std::uint64_t count);

  std::function<std::string(std::uint64_t)> name_for_;
  Overwrite overwrite_;
  // Before the folder, so that it is closed before they are removed.
  std::optional<MadeFolders> made_folders_;
  std::unique_ptr<OutputFolder> folder_;
  std::string staging_name_;
};

}  // namespace relief::tool
