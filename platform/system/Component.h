#pragma once

#include <vector>

enum TOperation { opInsert, opRemove };

// A part of a form: it belongs to its owner, which frees it, and it is told when another
// component is removed, so that it can drop a reference to it. The owner tells the components it
// owns; a component that refers to one of another owner asks for the notice with
// FreeNotification. Nothing here knows widgets, so a control that is a widget as well derives
// from both.
class TComponent {
public:
    explicit TComponent(TComponent* owner = nullptr);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return int(FComponents.size()); }
    TComponent* Components(int index) const { return FComponents.at(index); }

    // While a form designer edits the form. The program has no designer, so it never sets it;
    // tests do, to run the design-time behaviour. It applies to the owned components as well.
    bool Designing() const { return FDesigning; }
    void SetDesigning(bool designing);

    // Asks for the removal notice of a component that the owner does not tell this one about.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

protected:
    // Called when component is inserted into or removed from this one's owner, or removed while
    // this one asked for its notice. The default passes the notice on to the owned components.
    virtual void Notification(TComponent* component, TOperation operation);

    bool Destroying() const { return FDestroying; }

private:
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    void Unlink(std::vector<TComponent*>& list, TComponent* component);

    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    // Both directions of FreeNotification, so that either side can go first.
    std::vector<TComponent*> FFreeNotifies;
    bool FDesigning = false;
    bool FDestroying = false;
};
