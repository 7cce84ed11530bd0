/*
 * Runs a bounded queue between the job's thread, which calls Put, and a worker thread that replays
 * each page through replay_. One mutex guards the queue, the flags and the messages, and one
 * condition variable wakes both sides on each change. End sets closing_, optionally empties the
 * queue and joins the thread, so Finish and Stop return only after ended_ has run.
 */
#include "print/PageStream.h"

#include <QThread>
#include <algorithm>
#include <exception>
#include <utility>

#include "print/PrintDr1.h"

PageStream::PageStream(Replay replay, std::function<void()> ended, int waiting)
    : replay_(std::move(replay)),
      ended_(std::move(ended)),
      waiting_(static_cast<std::size_t>(std::max(1, waiting))) {
  thread_.reset(QThread::create([this] { Run(); }));
  thread_->start();
}

PageStream::~PageStream() {
  Stop();
}

bool PageStream::Put(int number, std::unique_ptr<TMWPageList> page) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return failed_ || queue_.size() < waiting_; });
  if (failed_ || closing_) return false;
  queue_.push_back(Page{number, std::move(page)});
  lock.unlock();
  changed_.notify_all();
  return true;
}

void PageStream::Run() {
  for (;;) {
    Page page;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return !queue_.empty() || closing_; });
      if (queue_.empty()) break;  // closing, and every page is on the device
      page = std::move(queue_.front());
      queue_.pop_front();
    }
    changed_.notify_all();  // room for the next page
    bool done = false;
    // A replay that throws counts as a failed page: done stays false, and a short message is
    // queued for the job's thread.
    try {
      done = replay_(page.number, *page.list);
    } catch (const std::exception &) {
      Say(QStringLiteral("错误."));
    } catch (...) {
      Say(QStringLiteral("错误."));
    }
    page.list.reset();  // the page is on the device: its memory goes now
    if (!done) {
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        failed_ = true;
        // Clearing the queue frees the waiting pages at once, and the notify wakes a Put blocked
        // on a full queue, which then returns false.
        queue_.clear();
      }
      changed_.notify_all();
      break;
    }
  }
  if (ended_) ended_();
}

void PageStream::End(bool dropWaiting) {
  // A second call, such as the destructor after Finish, finds no thread and returns at once.
  if (!thread_) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
    if (dropWaiting) queue_.clear();
  }
  changed_.notify_all();
  thread_->wait();
  thread_.reset();
}

bool PageStream::Finish() {
  End(false);
  return !Failed();
}

void PageStream::Stop() {
  End(true);
}

bool PageStream::Failed() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return failed_;
}

void PageStream::Say(const QString &text) {
  const std::lock_guard<std::mutex> lock(mutex_);
  messages_ << text;
}

QStringList PageStream::TakeMessages() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(messages_, QStringList());
}
