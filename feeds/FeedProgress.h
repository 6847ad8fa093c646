#pragma once
// What the update run's workers and the saving thread report to the main form's progress display:
// a maximum, a position and this record. kind 1 to 6 is the number of the worker that read the
// source; 0 or less marks a phase or status message, which comes as the detail text.
#include <QString>
#include <functional>

class TqxBaseSource;

struct TFeedProgressInfo {
    TqxBaseSource *source = nullptr; // the source just read, or none
    int kind = 0;
    QString statusText; // a worker's source address
    QString detailText; // a worker's source title, or the phase message
};

// Called in the main thread.
using TFeedProgressEvent = std::function<void(int maximum, int position, const TFeedProgressInfo &info)>;
