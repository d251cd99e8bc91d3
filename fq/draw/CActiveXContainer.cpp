/*
 * Closes the hosted control on final release, while its host is still set.
 */
#include "CActiveXContainer.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CActiveXContainer, IActiveXContainer);

void CActiveXContainer::FinalRelease()
{
    Close();
    m_host = nullptr;
}
