#pragma once
// When a save of the notes that could not land is tried again: soon after the first
// failure, then at doubling delays up to a bound, so a full disk is not hammered and a
// folder that comes back is written to within a minute.
namespace pindrel {

class SaveRetry {
public:
    static constexpr int FIRST_DELAY_MS = 1000;
    static constexpr int LONGEST_DELAY_MS = 60000;

    // A save failed: the delay before the next try.
    int failed();
    // A save landed: the next failure starts again from the first delay.
    void landed() { _failures = 0; }
    // The last save failed and nothing has landed since.
    bool failing() const { return _failures > 0; }

private:
    int _failures = 0; // in a row
};

} // namespace pindrel
