#include "platform/system/Component.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) {
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent() {
    FDestroying = true;
    // Told first, so that none of them touches this one once it is half gone.
    const std::vector<TComponent*> notified = FFreeNotifies;
    for (TComponent* other : notified) {
        other->Unlink(other->FFreeNotifies, this);
        if (!other->FDestroying)
            other->Notification(this, opRemove);
    }
    FFreeNotifies.clear();
    // Last first, as they were created; each one leaves the list as it goes.
    while (!FComponents.empty())
        delete FComponents.back();
    if (FOwner)
        FOwner->RemoveComponent(this);
}

void TComponent::SetDesigning(bool designing) {
    FDesigning = designing;
    for (TComponent* component : FComponents)
        component->SetDesigning(designing);
}

void TComponent::FreeNotification(TComponent* component) {
    if (!component || component == this)
        return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end())
        FFreeNotifies.push_back(component);
    if (std::find(component->FFreeNotifies.begin(), component->FFreeNotifies.end(), this) ==
        component->FFreeNotifies.end())
        component->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    if (!component)
        return;
    Unlink(FFreeNotifies, component);
    component->Unlink(component->FFreeNotifies, this);
}

void TComponent::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove)
        RemoveFreeNotification(component);
    // A copy: a notified component may free another.
    const std::vector<TComponent*> owned = FComponents;
    for (TComponent* other : owned)
        if (other != component && !other->FDestroying)
            other->Notification(component, operation);
}

void TComponent::InsertComponent(TComponent* component) {
    component->FOwner = this;
    component->FDesigning = FDesigning;
    FComponents.push_back(component);
    if (!FDestroying)
        Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    Unlink(FComponents, component);
    component->FOwner = nullptr;
    // The owner's own override is gone once its destructor runs; this level still passes the
    // notice on to the rest.
    Notification(component, opRemove);
}

void TComponent::Unlink(std::vector<TComponent*>& list, TComponent* component) {
    list.erase(std::remove(list.begin(), list.end(), component), list.end());
}
