// Counts what reading children by index costs where the platform's DOM keeps them in a linked list
// (Wine's): item(i) of a node list walks i + 1 children from the first. The slot of item() in the
// shared vtable of the DOM's child lists is replaced while the counter lives, so every reader of every
// document of that DOM is counted.
#pragma once

#include <windows.h>
#include <msxml2.h>

#include "atl/ComPtr.h"
#include "jv/JvXml.h"

class XmlNodeListSteps {
public:
    // Counts the readers of the documents the platform library makes (LoadXmlFromMemory's DOM).
    XmlNodeListSteps()
    {
        static const char kSmall[] = "<a><b/></a>";
        atl::CComPtr<IXMLDOMDocument> document;
        atl::CComPtr<IXMLDOMElement> root;
        atl::CComPtr<IXMLDOMNodeList> list;
        if (FAILED(Util::FS::LoadXmlFromMemory(kSmall, sizeof(kSmall) - 1, &document)) || !document ||
            FAILED(document->get_documentElement(&root)) || !root || FAILED(root->get_childNodes(&list)) || !list)
            return;
        m_slot = *reinterpret_cast<void ***>(list.p) + kItemSlot;
        DWORD old = 0;
        if (!VirtualProtect(m_slot, sizeof(void *), PAGE_READWRITE, &old))
            return;
        s_original = reinterpret_cast<ItemCall>(*m_slot);
        *m_slot = reinterpret_cast<void *>(&Item);
        VirtualProtect(m_slot, sizeof(void *), old, &old);
        s_steps = 0;
        m_installed = true;
    }
    ~XmlNodeListSteps()
    {
        DWORD old = 0;
        if (m_installed && VirtualProtect(m_slot, sizeof(void *), PAGE_READWRITE, &old)) {
            *m_slot = reinterpret_cast<void *>(s_original);
            VirtualProtect(m_slot, sizeof(void *), old, &old);
        }
    }
    XmlNodeListSteps(const XmlNodeListSteps &) = delete;
    XmlNodeListSteps &operator=(const XmlNodeListSteps &) = delete;

    bool Installed() const { return m_installed; }
    static long long Steps() { return s_steps; }
    static void Reset() { s_steps = 0; }

private:
    typedef HRESULT(STDMETHODCALLTYPE *ItemCall)(IXMLDOMNodeList *, long, IXMLDOMNode **);
    static const int kItemSlot = 7; // IUnknown (3), IDispatch (4), then get_item
    static HRESULT STDMETHODCALLTYPE Item(IXMLDOMNodeList *self, long index, IXMLDOMNode **node)
    {
        s_steps += index + 1;
        return s_original(self, index, node);
    }

    static inline ItemCall s_original = nullptr;
    static inline long long s_steps = 0;
    void **m_slot = nullptr;
    bool m_installed = false;
};
