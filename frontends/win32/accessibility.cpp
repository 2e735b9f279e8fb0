/*
 * Exposes a window the program draws itself to screen readers through one COM object that
 * implements IAccessible. AccessibleClient owns that object with one reference. WM_GETOBJECT for
 * OBJID_CLIENT hands the object out through LresultFromObject. The object answers for items by
 * 1-based child id and passes questions about the window itself to the system's standard client
 * object. A reader's default action is not done inside the COM call: it is posted as a registered
 * message, which the window procedure passes to handles(), and only then reaches the act callback.
 * On destruction the object is detached first, so a reader still holding it gets
 * RPC_E_DISCONNECTED instead of reaching the window.
 */
#include "win32/accessibility.h"

#include <oleacc.h>

#include <utility>

namespace win32 {

namespace {

// Converts UTF-8 in two passes: the first call only measures the UTF-16 length, and the second
// fills a buffer that SysAllocStringLen made exactly that long. Example: "é" is two UTF-8 bytes
// but gives n = 1. An empty string gives null, which textResult turns into S_FALSE.
BSTR toBstr(const std::string& text)
{
    if (text.empty())
        return nullptr;
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    BSTR out = SysAllocStringLen(nullptr, static_cast<UINT>(n));
    if (out)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out, n);
    return out;
}

// The answer for a text that may be empty: S_FALSE with no string, as oleacc's own objects give.
HRESULT textResult(const std::string& text, BSTR* out)
{
    *out = toBstr(text);
    return *out ? S_OK : S_FALSE;
}

// Builds the VT_I4 child id that accNavigate and accHitTest hand back; VariantInit clears the
// other fields before the type and value are set.
VARIANT childVariant(long id)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

} // namespace

// The client area's IAccessible. Its items are simple elements (child ids 1..n); the
// object itself (CHILDID_SELF) leaves what the system knows of the window (its parent,
// name, state, place) to the system's own client object.
class AccessibleClientObject final : public IAccessible {
public:
    // The system's standard client object is fetched once, here. If that fails, system_ stays
    // null, and every method that would pass a question on answers S_FALSE instead.
    AccessibleClientObject(HWND window, std::vector<AccessibleItem> items, std::function<void(size_t)> act,
                           std::function<int()> scale)
        : window_(window), items_(std::move(items)), act_(std::move(act)), scale_(std::move(scale))
    {
        CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&system_));
    }

    // The window is going: every later call fails as a vanished object's does.
    void detach()
    {
        if (!window_)
            return;
        window_ = nullptr;
        if (system_) {
            system_->Release();
            system_ = nullptr;
        }
        // CoDisconnectObject cuts off proxies that readers in other processes hold, so their later
        // calls fail inside COM. The early return above makes a second detach do nothing.
        CoDisconnectObject(static_cast<IAccessible*>(this), 0);
    }

    HWND window() const { return window_; }
    // A mutable reference: rename edits names in place, so the next get_accName reads the new name
    // without rebuilding anything.
    std::vector<AccessibleItem>& items() { return items_; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        if (!out)
            return E_POINTER;
        // All three interfaces are answered with the same pointer, because IAccessible derives
        // from IDispatch, which derives from IUnknown. The AddRef gives the caller its own
        // reference, as COM requires.
        if (riid == __uuidof(IUnknown) || riid == __uuidof(IDispatch) || riid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // Interlocked, so the count stays right if calls come from more than one thread. The
        // object deletes itself at zero, which can happen after AccessibleClient is gone if a
        // reader still holds a reference.
        const LONG left = InterlockedDecrement(&refs_);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

    // IDispatch: readers call IAccessible's methods directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override
    {
        if (!window_)
            return RPC_E_DISCONNECTED;
        return system_ ? system_->get_accParent(parent) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override
    {
        if (!window_)
            return RPC_E_DISCONNECTED;
        *count = static_cast<long>(items_.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT id, IDispatch** child) override
    {
        *child = nullptr;
        const AccessibleItem* item = nullptr;
        // For a valid item, S_FALSE with a null child tells the reader the item has no IAccessible
        // of its own. CHILDID_SELF passes find with a null item and so gets E_INVALIDARG here.
        if (const HRESULT hr = find(id, &item); hr != S_OK)
            return hr;
        return item ? S_FALSE : E_INVALIDARG;   // simple elements: the parent answers for them
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT id, BSTR* name) override
    {
        *name = nullptr;
        const AccessibleItem* item = nullptr;
        if (const HRESULT hr = find(id, &item); hr != S_OK)
            return hr;
        if (!item)
            return system_ ? system_->get_accName(id, name) : S_FALSE;
        return textResult(item->name, name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT id, BSTR* value) override
    {
        *value = nullptr;
        const AccessibleItem* item = nullptr;
        const HRESULT hr = find(id, &item);
        // No item has a value: every id that find accepts gets S_FALSE, and any other id gets
        // find's error.
        return hr == S_OK ? S_FALSE : hr;
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT id, BSTR* description) override
    {
        *description = nullptr;
        const AccessibleItem* item = nullptr;
        if (const HRESULT hr = find(id, &item); hr != S_OK)
            return hr;
        // The object itself has no description here: S_FALSE with a null string.
        return item ? textResult(item->description, description) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT id, VARIANT* role) override
    {
        VariantInit(role);
        const AccessibleItem* item = nullptr;
        if (const HRESULT hr = find(id, &item); hr != S_OK)
            return hr;
        role->vt = VT_I4;
        // The object itself always reports ROLE_SYSTEM_CLIENT without asking the system object.
        role->lVal = item ? item->role : ROLE_SYSTEM_CLIENT;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT id, VARIANT* state) override
    {
        VariantInit(state);
        const AccessibleItem* item = nullptr;
        if (const HRESULT hr = find(id, &item); hr != S_OK)
            return hr;
        if (!item)
            return system_ ? system_->get_accState(id, state) : S_FALSE;
        state->vt = VT_I4;
        // An item without an action is read-only. One with an action has no flags, except
        // STATE_SYSTEM_INVISIBLE, which is added while the window is hidden.
        state->lVal = item->action.empty() ? STATE_SYSTEM_READONLY : 0;
        if (!IsWindowVisible(window_))
            state->lVal |= STATE_SYSTEM_INVISIBLE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override
    {
        *help = nullptr;
        return window_ ? S_FALSE : RPC_E_DISCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override
    {
        *file = nullptr;
        *topic = 0;
        return window_ ? S_FALSE : RPC_E_DISCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* shortcut) override
    {
        *shortcut = nullptr;
        return window_ ? S_FALSE : RPC_E_DISCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override
    {
        VariantInit(focus);
        if (!window_)
            return RPC_E_DISCONNECTED;
        // Focus is reported only on the object itself and never on an item. When another window
        // has the keyboard focus, the answer is S_FALSE.
        if (GetFocus() == window_) {
            *focus = childVariant(CHILDID_SELF);
            return S_OK;
        }
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override
    {
        VariantInit(selection);
        return window_ ? S_FALSE : RPC_E_DISCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT id, BSTR* action) override
    {
        *action = nullptr;
        const AccessibleItem* item = nullptr;
        if (const HRESULT hr = find(id, &item); hr != S_OK)
            return hr;
        // The action is a string_view and is copied into a std::string for textResult. An empty
        // action gives S_FALSE.
        return item ? textResult(std::string(item->action), action) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT) override { return window_ ? S_FALSE : RPC_E_DISCONNECTED; }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT id) override
    {
        *left = *top = *width = *height = 0;
        const AccessibleItem* item = nullptr;
        if (const HRESULT hr = find(id, &item); hr != S_OK)
            return hr;
        if (!item)
            return system_ ? system_->accLocation(left, top, width, height, id) : S_FALSE;
        // Designed pixels are scaled, then offset by the client origin on screen. Example: with an
        // item left 10, width 20, scale 2 and the client origin at screen x 100, the result is
        // left 120, width 40.
        const int s = scale_();
        POINT origin{0, 0};
        ClientToScreen(window_, &origin);
        *left = origin.x + item->rect.left * s;
        *top = origin.y + item->rect.top * s;
        *width = item->rect.width * s;
        *height = item->rect.height * s;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override
    {
        VariantInit(end);
        const AccessibleItem* item = nullptr;
        if (const HRESULT hr = find(start, &item); hr != S_OK)
            return hr;
        const long count = static_cast<long>(items_.size());
        long to = 0;
        // From the object itself, only the first and last child are answered here: child 1 and
        // child count. With no items, count is 0, so both fail the range check and give S_FALSE.
        // Other directions go to the system object.
        if (!item) {
            if (direction == NAVDIR_FIRSTCHILD)
                to = 1;
            else if (direction == NAVDIR_LASTCHILD)
                to = count;
            else
                return system_ ? system_->accNavigate(direction, start, end) : S_FALSE;
        } else if (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN || direction == NAVDIR_RIGHT) {
            // Sibling moves are id arithmetic: from child 3, NAVDIR_NEXT gives 4. Any other
            // direction from an item leaves `to` at 0, which the range check turns into S_FALSE.
            to = start.lVal + 1;
        } else if (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP || direction == NAVDIR_LEFT) {
            to = start.lVal - 1;
        }
        if (to < 1 || to > count)
            return S_FALSE;
        *end = childVariant(to);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* found) override
    {
        VariantInit(found);
        if (!window_)
            return RPC_E_DISCONNECTED;
        POINT p{x, y};
        // accHitTest receives screen coordinates. They are turned into client coordinates before
        // being tested against the client rectangle and the scaled item rectangles.
        ScreenToClient(window_, &p);
        RECT client;
        GetClientRect(window_, &client);
        if (!PtInRect(&client, p))
            return S_FALSE;
        const int s = scale_();
        // The first item listed wins where items overlap: the buttons come before the texts.
        for (size_t i = 0; i < items_.size(); ++i) {
            const face::Rect& r = items_[i].rect;
            // Half-open bounds: an item at left 10, width 20 covers client x 20 to 59 at scale 2,
            // so x 60 does not hit it.
            if (p.x >= r.left * s && p.x < (r.left + r.width) * s && p.y >= r.top * s && p.y < (r.top + r.height) * s) {
                *found = childVariant(childIdOf(i));
                return S_OK;
            }
        }
        *found = childVariant(CHILDID_SELF);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT id) override
    {
        const AccessibleItem* item = nullptr;
        if (const HRESULT hr = find(id, &item); hr != S_OK)
            return hr;
        // The object itself and items without an action both give DISP_E_MEMBERNOTFOUND.
        if (!item || item->action.empty())
            return DISP_E_MEMBERNOTFOUND;
        // Done once this call has returned, from the window's own message loop, as a click is.
        PostMessageA(window_, actionMessage(), static_cast<WPARAM>(id.lVal - 1), 0);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

    // The message that carries a default action to the window.
    static UINT actionMessage()
    {
        // Registered on first use and kept in a function-local static, so handles() compares
        // against the same number that is posted here.
        static const UINT message = RegisterWindowMessageA("DunaclivoAccessibleAction");
        return message;
    }
    void act(size_t index)
    {
        // The call is dropped after detach, for an index past the end, or when there is no
        // callback. This also covers a message posted before the window went.
        if (window_ && index < items_.size() && act_)
            act_(index);
    }

private:
    // Private: only Release deletes the object. It releases the system object if detach has not
    // already done so.
    ~AccessibleClientObject()
    {
        if (system_)
            system_->Release();
    }

    // S_OK with the item asked for (null for the object itself); E_INVALIDARG for an
    // unknown child; RPC_E_DISCONNECTED once the window has gone.
    HRESULT find(const VARIANT& id, const AccessibleItem** item) const
    {
        *item = nullptr;
        if (!window_)
            return RPC_E_DISCONNECTED;
        // Only VT_I4 ids are accepted. Any other variant type is E_INVALIDARG, even one that holds
        // a number.
        if (id.vt != VT_I4)
            return E_INVALIDARG;
        if (id.lVal == CHILDID_SELF)
            return S_OK;
        // Example: with 3 items, ids 1 to 3 map to indices 0 to 2. Id 0 is CHILDID_SELF and is
        // handled above; 4 and -1 give E_INVALIDARG.
        if (id.lVal < 1 || id.lVal > static_cast<long>(items_.size()))
            return E_INVALIDARG;
        *item = &items_[static_cast<size_t>(id.lVal - 1)];
        return S_OK;
    }

    // Starts at 1 for the reference AccessibleClient holds, which its destructor releases.
    LONG refs_ = 1;
    HWND window_;
    // The standard client object, or null if it could not be made or after detach.
    IAccessible* system_ = nullptr;
    std::vector<AccessibleItem> items_;
    std::function<void(size_t)> act_;
    std::function<int()> scale_;
};

AccessibleClient::AccessibleClient(HWND window, std::vector<AccessibleItem> items, std::function<void(size_t)> act,
                                   std::function<int()> scale)
    : object_(new AccessibleClientObject(window, std::move(items), std::move(act), std::move(scale)))
{
}

AccessibleClient::~AccessibleClient()
{
    // Detach comes before Release. If a reader still holds references, the object outlives this
    // call but answers as disconnected and ignores posted actions.
    object_->detach();
    object_->Release();
}

LRESULT AccessibleClient::answer(WPARAM wParam, LPARAM lParam)
{
    // OBJID_CLIENT is negative, and comparing both sides as LONG ignores the upper bits of a
    // 64-bit LPARAM. A 0 answer leaves the message to DefWindowProc.
    if (static_cast<LONG>(lParam) != static_cast<LONG>(OBJID_CLIENT) || !object_->window())
        return 0;
    return LresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(object_));
}

bool AccessibleClient::handles(UINT message, WPARAM wParam)
{
    if (message != AccessibleClientObject::actionMessage())
        return false;
    // Returns true for the action message even when act ignores it, so the caller stops handling
    // it.
    object_->act(static_cast<size_t>(wParam));
    return true;
}

void AccessibleClient::rename(size_t index, const std::string& name)
{
    auto& items = object_->items();
    // A bad index or an unchanged name does nothing, so no name-change event is raised without a
    // change.
    if (index >= items.size() || items[index].name == name)
        return;
    items[index].name = name;
    if (object_->window())
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, object_->window(), OBJID_CLIENT, childIdOf(index));
}

// at() throws std::out_of_range for an index past the end.
const AccessibleItem& AccessibleClient::item(size_t index) const { return object_->items().at(index); }

} // namespace win32
