// The page's word to a run in progress: stop it (replay, new files), or hold
// it while the page is hidden. Set from the page's event handlers, which run
// between the run's sleeps on the same thread.
#pragma once

namespace relief {

class RunControl {
 public:
  void request_stop() { stop_requested_ = true; }
  // A new run starts unstopped; a hidden page stays paused.
  void clear_stop() { stop_requested_ = false; }
  bool stop_requested() const { return stop_requested_; }
  void set_paused(bool paused) { paused_ = paused; }
  bool paused() const { return paused_; }

 private:
  bool stop_requested_ = false;
  bool paused_ = false;
};

}  // namespace relief
