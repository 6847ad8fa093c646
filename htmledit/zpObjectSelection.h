#pragma once
// The base of objects the user selects as a whole (the control's image objects).
#include "htmldoc/zpGlobals.h"

class TzpSelectableObject;
using TzpSelectableObjectEvent = TzpMethod<TzpSelectableObject *>;

class TzpSelectableObject {
public:
    TzpSelectableObject() = default;
    virtual ~TzpSelectableObject()
    {
        if (OnDestroy)
            OnDestroy(this);
    }
    TzpSelectableObject(const TzpSelectableObject &) = delete;
    TzpSelectableObject &operator=(const TzpSelectableObject &) = delete;

    // Called with the object at the start of its destruction.
    TzpSelectableObjectEvent OnDestroy;
};
