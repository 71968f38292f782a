/*
 * Exercises ownership and removal notices between components, using a probe that counts the
 * notices it gets, drops its reference when the referred component goes, and can log its own
 * destruction. Components either live on the stack after their owner, and so leave its list before
 * it dies, or are created with new and freed by the owner or by the test.
 */
#include "platform/system/Component.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A component that refers to another one and logs what it is told.
class TProbe : public TComponent {
public:
    TProbe(TComponent* owner, std::vector<std::string>* log = nullptr, std::string name = {})
        : TComponent(owner), FLog(log), FName(std::move(name)) {}
    // Logs in the derived destructor's body, which runs before the base destructor. An owner's
    // line therefore comes before those of the components it frees.
    ~TProbe() override {
        if (FLog)
            FLog->push_back(FName + " freed");
    }

    TComponent* Ref = nullptr;
    int Removals = 0;

protected:
    void Notification(TComponent* component, TOperation operation) override {
        TComponent::Notification(component, operation);
        // Counts a removal notice for whichever component goes, not just for Ref, so Removals
        // shows how often this one was told.
        if (operation == opRemove) {
            ++Removals;
            if (component == Ref)
                Ref = nullptr;
        }
    }

private:
    std::vector<std::string>* FLog;
    std::string FName;
};

TEST(ComponentTest, OwnerListsItsComponentsInCreationOrder) {
    TComponent form;
    TProbe a(&form), b(&form), c(&form);
    ASSERT_EQ(form.ComponentCount(), 3);
    EXPECT_EQ(form.Components(0), &a);
    EXPECT_EQ(form.Components(1), &b);
    EXPECT_EQ(form.Components(2), &c);
    EXPECT_EQ(b.Owner(), &form);
}

TEST(ComponentTest, OwnerFreesItsComponentsLastFirst) {
    std::vector<std::string> log;
    {
        auto* form = new TProbe(nullptr, &log, "form");
        new TProbe(form, &log, "a");
        new TProbe(form, &log, "b");
        // The one delete frees all three; a and b are reached through their owner.
        delete form;
    }
    EXPECT_EQ(log, (std::vector<std::string>{"form freed", "b freed", "a freed"}));
}

TEST(ComponentTest, FreedComponentLeavesItsOwnersList) {
    TComponent form;
    TProbe a(&form);
    auto* b = new TProbe(&form);
    TProbe c(&form);
    delete b;
    ASSERT_EQ(form.ComponentCount(), 2);
    // c moves from index 2 to 1, so the list closes the gap.
    EXPECT_EQ(form.Components(1), &c);
}

TEST(ComponentTest, RemovalClearsReferenceOfComponentWithSameOwner) {
    TComponent form;
    TProbe button(&form);
    auto* colors = new TProbe(&form);
    button.Ref = colors;
    // No FreeNotification was asked for: sharing an owner is enough for button to be told.
    delete colors;
    EXPECT_EQ(button.Ref, nullptr);
    EXPECT_EQ(button.Removals, 1);
}

TEST(ComponentTest, FreeNotificationReachesComponentOfAnotherOwner) {
    TComponent form1, form2;
    TProbe button(&form1);
    auto* list = new TProbe(&form2);
    button.Ref = list;
    // The two forms differ, so without this link button would not hear of the list's end and Ref
    // would dangle.
    button.FreeNotification(list);
    delete list;
    EXPECT_EQ(button.Ref, nullptr);
}

TEST(ComponentTest, FreeNotificationHolderMayGoFirst) {
    TComponent form1, form2;
    auto* button = new TProbe(&form1);
    TProbe list(&form2);
    // The link works in both directions: here the argument is told when the caller goes.
    button->FreeNotification(&list);
    delete button;
    // Told once; it then forgets the button, so freeing the list later reaches nothing stale
    // (which the address sanitizer pass would see).
    EXPECT_EQ(list.Removals, 1);
}

TEST(ComponentTest, DesigningAppliesToOwnedAndLaterComponents) {
    TComponent form;
    TProbe a(&form);
    EXPECT_FALSE(a.Designing());
    form.SetDesigning(true);
    // Created while the form is designing, so it has to take that state from its owner on
    // construction.
    TProbe b(&form);
    EXPECT_TRUE(a.Designing());
    EXPECT_TRUE(b.Designing());
    form.SetDesigning(false);
    EXPECT_FALSE(b.Designing());
}

} // namespace
