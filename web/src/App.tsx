import type { ComponentType } from 'react';
import { BrowserRouter, Navigate, Route, Routes } from 'react-router';

import { AuditScreen } from './screens/audit/AuditScreen';
import { CalculatorScreen } from './screens/calculator/CalculatorScreen';
import { InventoryScreen } from './screens/inventory/InventoryScreen';
import { InvoicesScreen } from './screens/invoices/InvoicesScreen';
import { KhataScreen } from './screens/khata/KhataScreen';
import { MoreScreen } from './screens/more/MoreScreen';
import { ReceiptScreen } from './screens/sales/receipt/ReceiptScreen';
import { SalesScreen } from './screens/sales/SalesScreen';
import { AppearanceScreen } from './screens/settings/appearance/AppearanceScreen';
import { BusinessSettingsScreen } from './screens/settings/business/BusinessSettingsScreen';
import { ReceiptSettingsScreen } from './screens/settings/receipt/ReceiptSettingsScreen';
import { SecurityScreen } from './screens/settings/security/SecurityScreen';
import { SettingsScreen } from './screens/settings/SettingsScreen';
import { ShortcutsScreen } from './screens/settings/shortcuts/ShortcutsScreen';
import { StaffAccessScreen } from './screens/settings/staff/StaffAccessScreen';
import { ComingSoon } from './shell/ComingSoon';
import { Frame } from './shell/Frame';
import { I18nProvider } from './shell/i18n';
import { NotFound } from './shell/NotFound';
import { APP_ROUTES } from './shell/routes';
import { ShellStateProvider } from './shell/shellState';
import { StartupGate } from './shell/StartupGate';
import { StartupMessage } from './shell/StartupMessage';

// Screens that are built; every other route shows "Coming soon".
const BUILT: Readonly<Record<string, ComponentType>> = {
  '/calculator': CalculatorScreen,
  '/inventory': InventoryScreen,
  '/audit': AuditScreen,
  '/settings': SettingsScreen,
  '/more': MoreScreen,
  '/sales': SalesScreen,
  '/crm': KhataScreen,
  '/invoices': InvoicesScreen,
  // The menu's "Scan and sell" is the counter itself.
  '/scan': ToSales,
};

function ToSales() {
  return <Navigate to="/sales" replace />;
}

export function App() {
  return (
    <I18nProvider fallback={(error) => <StartupMessage error={error} />}>
      <ShellStateProvider>
        <BrowserRouter>
          <StartupGate>
            <Routes>
              <Route element={<Frame />}>
                {APP_ROUTES.map((r) => {
                  const Screen = BUILT[r.path];
                  return (
                    <Route
                      key={r.path}
                      index={r.path === '/'}
                      path={r.path === '/' ? undefined : r.path.slice(1)}
                      element={Screen ? <Screen /> : <ComingSoon labelKey={r.labelKey} />}
                    />
                  );
                })}
                <Route path="settings/appearance" element={<AppearanceScreen />} />
                <Route path="settings/shortcuts" element={<ShortcutsScreen />} />
                <Route path="settings/business" element={<BusinessSettingsScreen />} />
                <Route path="settings/security" element={<SecurityScreen />} />
                <Route path="settings/staff" element={<StaffAccessScreen />} />
                <Route path="settings/receipt" element={<ReceiptSettingsScreen />} />
                <Route path="sales/receipt/:saleId" element={<ReceiptScreen />} />
                <Route path="crm/:partyId" element={<KhataScreen />} />
                <Route path="*" element={<NotFound />} />
              </Route>
            </Routes>
          </StartupGate>
        </BrowserRouter>
      </ShellStateProvider>
    </I18nProvider>
  );
}
