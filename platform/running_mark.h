#pragma once

// Marks a handler as running for as long as the mark lives, so that its button
// can ignore its own clicks that come while the handler waits:
//
//     if (saving_) return;
//     RunningMark running(saving_);
class RunningMark {
  public:
    explicit RunningMark(bool& running) : running_(running) { running_ = true; }
    ~RunningMark() { running_ = false; }
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;

  private:
    bool& running_;
};
