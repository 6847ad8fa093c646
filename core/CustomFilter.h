#pragma once
// Base of the filters: the article filter of the main window and the e-mail rules.

class TCustomFilter {
public:
    virtual ~TCustomFilter() = default;
    bool enabled = false;
};
