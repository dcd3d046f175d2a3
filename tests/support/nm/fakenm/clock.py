"""The fake's own virtual time. Nothing happens on a real-time timer: whatever takes
time on a real system waits here until a test advances the clock."""

import heapq
import itertools


class Timer:
    def __init__(self, due, callback):
        self.due = due
        self.callback = callback
        self.cancelled = False

    def cancel(self):
        self.cancelled = True


class VirtualClock:
    def __init__(self, now_ms=0):
        self.now_ms = now_ms
        self._queue = []
        self._sequence = itertools.count()

    def schedule(self, delay_ms, callback):
        """Runs `callback` once the clock has moved `delay_ms` on."""
        timer = Timer(self.now_ms + delay_ms, callback)
        heapq.heappush(self._queue, (timer.due, next(self._sequence), timer))
        return timer

    def advance(self, ms, run=lambda callback: callback()):
        """Moves time on by `ms`, running (through `run`) what falls due, in order of time,
        then of scheduling; what a callback schedules within the span runs too."""
        target = self.now_ms + ms
        while self._queue and self._queue[0][0] <= target:
            due, _, timer = heapq.heappop(self._queue)
            if timer.cancelled:
                continue
            self.now_ms = due
            run(timer.callback)
        self.now_ms = target
