// The settings screen's frame: the title bar with the account menu, the navigation column and the content.
import { ArrowLeft } from "lucide-react";
import type { ReactNode } from "react";
import { AccountMenu } from "../account/AccountMenu";
import { TitleBar } from "../titlebar/TitleBar";
import { SETTINGS_GROUPS, type SettingsTab } from "./settingsTabs";

interface SettingsLayoutProps {
  tab: SettingsTab;
  onTab: (tab: SettingsTab) => void;
  onBack: () => void;
  backLabel: string;
  children: ReactNode;
}

export function SettingsLayout({ tab, onTab, onBack, backLabel, children }: SettingsLayoutProps) {
  return (
    <div className="tolvo-screen">
      <TitleBar className="tolvo-titlebar-ruled">
        <span className="tolvo-titlebar-fill" />
        <AccountMenu />
      </TitleBar>
      <div className="tolvo-settings-place">
        <nav className="tolvo-settings-nav tolvo-scroll" aria-label="Settings">
          <button type="button" className="tolvo-settings-back" data-test="settings-back" onClick={onBack}>
            <ArrowLeft size={15} aria-hidden />
            {backLabel}
          </button>
          {SETTINGS_GROUPS.map((group) => (
            <div key={group.label} className="tolvo-settings-nav-group">
              <div className="tolvo-settings-nav-caption">{group.label}</div>
              {group.items.map(({ id, label, icon: Icon }) => (
                <button
                  key={id}
                  type="button"
                  className="tolvo-settings-tab"
                  aria-current={id === tab ? "page" : undefined}
                  onClick={() => onTab(id)}
                >
                  <Icon size={15} aria-hidden />
                  {label}
                </button>
              ))}
            </div>
          ))}
        </nav>
        <div className="tolvo-settings-content tolvo-scroll">
          <div className="tolvo-settings-column">{children}</div>
        </div>
      </div>
    </div>
  );
}
