#pragma once

// Marks a handler as running for its length, so that a second click on its
// button during the handler's waits is ignored: the handler returns at once
// while the flag it was given stands.
class FileWork {
  public:
    explicit FileWork(bool& running) : running_(running) { running_ = true; }
    ~FileWork() { running_ = false; }
    FileWork(const FileWork&) = delete;
    FileWork& operator=(const FileWork&) = delete;

  private:
    bool& running_;
};
