// Dragging unpacked rows out of the native window: a small data object offering the files as
// CF_HDROP, the drop source that follows the mouse, and the temporary folders behind them.
#include "winui/DragOut.h"

#include "winui/Handles.h"

#include <shlobj.h>

#include <filesystem>
#include <random>

namespace dorvane::win {

// Lends files to other programs by drag and drop. DragFiles puts a data object and a drop source
// on its stack and hands both to DoDragDrop; while that call runs, the target asks the data object
// for CF_HDROP and GetData builds a new block for it with MakeDropList. DropListPaths goes the
// other way, from a block back to paths. TTempFolders notes the folders Make creates and removes
// them in this destructor, so paths inside them are good only while that object lives.
TTempFolders::~TTempFolders() {
    for (const std::wstring& folder : Folders) {
        std::error_code ignored; // what is in use stays: nothing more can be done at the end
        std::filesystem::remove_all(std::filesystem::path(folder), ignored);
    }
}

std::wstring TTempFolders::Make() {
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    // A length above MAX_PATH is the size the call would have needed, with nothing usable in the
    // buffer; zero is a plain failure.
    if (length == 0 || length > MAX_PATH)
        return {};
    std::random_device random;
    for (int attempt = 0; attempt < 8; ++attempt) {
        wchar_t name[32];
        swprintf(name, 32, L"dorvane-%08x%08x", random(), random());
        // GetTempPathW ends its path with a backslash, so the name is joined on without another.
        std::wstring folder = std::wstring(temp, length) + name;
        // CreateDirectoryW fails on a name that is already there, so success proves that the
        // folder is new and empty. It is noted at once, for the destructor to find.
        if (CreateDirectoryW(folder.c_str(), nullptr)) {
            Folders.push_back(folder);
            return folder;
        }
        // Only a name already taken is worth another random one; a full disk or a refused access
        // would fail the same way again.
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return {};
    }
    return {};
}

HGLOBAL MakeDropList(const std::vector<std::wstring>& paths) {
    // The count starts at 1 for the NUL that ends the list; each path adds its length and its own
    // NUL. "C:\a" and "C:\bc" make 1 + 5 + 6 = 12 characters after the header.
    std::size_t chars = 1;
    for (const std::wstring& path : paths)
        chars += path.size() + 1;
    // GHND gives movable memory, as OLE expects for TYMED_HGLOBAL, and zeroes it, so the header's
    // drop point and its flag need no setting.
    TGlobal memory(GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t)));
    if (!memory)
        return nullptr;
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory.get()));
    if (header == nullptr)
        return nullptr;
    // An offset in bytes from the start of the block, not a pointer: the paths follow the header
    // directly.
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    auto* out = reinterpret_cast<wchar_t*>(reinterpret_cast<BYTE*>(header) + sizeof(DROPFILES));
    for (const std::wstring& path : paths) {
        out = std::copy(path.begin(), path.end(), out);
        *out++ = L'\0';
    }
    *out = L'\0';
    // Unlocked before ownership leaves; release() then keeps TGlobal from freeing what the caller
    // now owns.
    GlobalUnlock(memory.get());
    return memory.release();
}

std::vector<std::wstring> DropListPaths(HDROP drop) {
    std::vector<std::wstring> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // The length leaves out the NUL, so the buffer has one character more, and the second
        // call's count cuts it off again.
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring path(length + 1u, L'\0');
        path.resize(DragQueryFileW(drop, i, path.data(), length + 1u));
        paths.push_back(path);
    }
    return paths;
}

namespace {

// The drag's objects live on DragFiles's stack: the drag is over when DoDragDrop returns, so
// their counts only answer the system and never free them.
template <class TInterface, const IID& InterfaceId> class TStackObject : public TInterface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, InterfaceId)) {
            *object = static_cast<TInterface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++Count; }
    ULONG STDMETHODCALLTYPE Release() override { return --Count; }

private:
    // Starts at one for the stack's own hold, so balanced calls from the system never bring it to
    // zero.
    ULONG Count = 1;
};

class TDataObject final : public TStackObject<IDataObject, IID_IDataObject> {
public:
    explicit TDataObject(const std::vector<std::wstring>& paths) : Paths(paths) {}

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (format == nullptr || medium == nullptr)
            return E_INVALIDARG;
        // The same test QueryGetData gives a target that only asks, so the two answers cannot
        // disagree.
        if (const HRESULT offered = QueryGetData(format); offered != S_OK)
            return offered;
        HGLOBAL list = MakeDropList(Paths);
        if (list == nullptr)
            return E_OUTOFMEMORY;
        // The receiver frees the memory (no release object).
        *medium = {};
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = list;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        if (format == nullptr)
            return E_INVALIDARG;
        if (format->cfFormat != CF_HDROP)
            return DV_E_FORMATETC;
        // tymed is a set of bits: a target may name several media, and global memory has only to
        // be among them.
        if ((format->tymed & TYMED_HGLOBAL) == 0)
            return DV_E_TYMED;
        return format->dwAspect == DVASPECT_CONTENT ? S_OK : DV_E_DVASPECT;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        if (out != nullptr)
            out->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override {
        if (direction != DATADIR_GET)
            return E_NOTIMPL;
        // The one format QueryGetData accepts; an index of -1 stands for the whole content.
        FORMATETC offered{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        return SHCreateStdEnumFmtEtc(1, &offered, formats);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }

private:
    // Not a copy: the caller's list must outlive this object. DragFiles sees to that, as its
    // argument lives until DoDragDrop has returned.
    const std::vector<std::wstring>& Paths;
};

class TDropSource final : public TStackObject<IDropSource, IID_IDropSource> {
public:
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
        if (escape)
            return DRAGDROP_S_CANCEL;
        // The drop comes once neither button is held, so a drag with the left or the right button
        // ends alike; S_OK keeps it going.
        return (keys & (MK_LBUTTON | MK_RBUTTON)) == 0 ? DRAGDROP_S_DROP : S_OK;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

} // namespace

DWORD DragFiles(const std::vector<std::wstring>& paths) {
    TDataObject data(paths);
    TDropSource source;
    DWORD effect = DROPEFFECT_NONE;
    // A cancelled drag and a failed one both end as DROPEFFECT_NONE. The thread must have OLE
    // initialised, as TOleApartment does.
    if (DoDragDrop(&data, &source, DROPEFFECT_COPY, &effect) != DRAGDROP_S_DROP)
        return DROPEFFECT_NONE;
    return effect;
}

} // namespace dorvane::win
